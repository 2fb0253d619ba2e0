#include "engines/maintenance/untThMonitoraBanco.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untTarefa.h"
#include "base/database/untFirebird.h"
#include "base/database/untTransacoesBancoDados.h"
#include "engines/backup/untExclusaoBackups.h"

#include <QTimer>

namespace {
// The factory notifies a connection it could not open; off the user-interface thread it is
// tried again there, so its notification shows where windows live.
bool conecta(TSQLConnection& p_Conexao) {
    if (Tarefa::NaThreadPrincipal())
        return TFirebird::ConectaBanco(p_Conexao, true);
    if (TFirebird::ConectaBanco(p_Conexao, false))
        return true;
    Tarefa::NaJanelaDepois([parametros = p_Conexao.Params] {
        TSQLConnection outra;
        outra.Params = parametros;
        if (TFirebird::ConectaBanco(outra, true))
            TFirebird::DesconectaBanco(outra);
    });
    return false;
}

TResultadoConsulta consulta(TSQLConnection& p_Conexao, const QString& p_SQL,
                            const QString& p_Parametro = QString(),
                            const QVariant& p_Valor = QVariant()) {
    TSQLQuery q(p_Conexao, p_SQL);
    if (!p_Parametro.isEmpty())
        q.ParamByName(p_Parametro, p_Valor);
    TResultadoConsulta r;
    q.Open();
    r.campos = q.FieldNames();
    for (; !q.Eof(); q.Next()) {
        QVariantList linha;
        for (const QString& campo : r.campos)
            linha << q.FieldByName(campo);
        r.linhas.push_back(linha);
    }
    q.Close();
    return r;
}
} // namespace

TMonitoraBanco::TMonitoraBanco(int p_TempoDeExclusaoEmMinutos, int p_IntervaloMs)
    : FTempoDeExclusaoEmMinutos(p_TempoDeExclusaoEmMinutos) {
    FTimer = std::make_unique<QTimer>();
    FTimer->setObjectName(QStringLiteral("TmrMonitoraBanco"));
    FTimer->setInterval(p_IntervaloMs);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
        try {
            ExcluiConexoesPerdidas();
        } catch (const std::exception& e) {
            MensagemErroPadrao(QString::fromStdString(e.what()));
        }
    });
    FTimer->start();
    FPrimeiraExecucao = std::thread([this, parametros = ParametrosConexao()] {
        try {
            ExcluiConexoesPerdidas(parametros);
        } catch (const std::exception&) {
            // The first run ends quietly; the timer's runs report their errors.
        }
    });
}

// Waits for the first run to finish, however long it takes: destroying a std::thread that is still
// joinable terminates the program.
TMonitoraBanco::~TMonitoraBanco() {
    FTimer->stop();
    AguardaPrimeiraExecucao();
}

// Blocking: the monitor goes with the window, whose half-destroyed widgets must not be served
// events meanwhile. The run never waits for the window's thread.
void TMonitoraBanco::AguardaPrimeiraExecucao() {
    // Once joined, the thread is no longer joinable, so calling this again does nothing.
    if (FPrimeiraExecucao.joinable())
        FPrimeiraExecucao.join();
}

QString TMonitoraBanco::ComandoExclusao(int p_Minutos) {
    return QStringLiteral("EXECUTE PROCEDURE SP_EXCLUI_CON_TEMPO_EXCEDIDO(") +
           QString::number(p_Minutos) + QStringLiteral(")");
}

QStringList TMonitoraBanco::ParametrosConexao() {
    // This connection is never opened here; it only serves to build the parameter list.
    TSQLConnection conexao;
    TFirebird::ConfiguraConexao(conexao, TFirebird::LeCaminhoBanco(PastaAplicacao()),
                                QStringLiteral("ISO8859_1"));
    return conexao.Params;
}

void TMonitoraBanco::ExcluiConexoesPerdidas(const QStringList& p_Parametros) {
    QMutexLocker trava(&FMutexExclusao);
    const QString comando = ComandoExclusao(FTempoDeExclusaoEmMinutos);
    TSQLConnection conexao;
    conexao.Params = p_Parametros;
    if (!conecta(conexao))
        return;
    TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(comando, conexao);
}

void TMonitoraBanco::ExcluiConexoesPerdidas() {
    ExcluiConexoesPerdidas(ParametrosConexao());
}

QString SQLComputadoresConectados() {
    return QStringLiteral("SELECT COMPUTADOR FROM SP_COMPUTADORES_EM_USO");
}

QString SQLDetalheComputador() {
    return QStringLiteral("SELECT U.UCLOGIN AS USUARIO, L.UCDATA AS LOGIN, L.UCDATAMARCACAO AS "
                          "DATA_ATUALIZADA, L.UCMODULOID AS MODULO, L.UCSERVIDOR_APLICACAO, "
                          "U.UCUSERNAME FROM UC_USERSLOGGED L JOIN UC_USUARIOS U ON (L.UCIDUSER "
                          "= U.UCIDUSER) WHERE L.UCCOMPUTADOR = :COMPUTADOR");
}

// Has no filter, so the program's own attachment and Firebird's system ones are listed too;
// FinalizaConexaoBD is what refuses to end them.
QString SQLConexoesBD() {
    return QStringLiteral("SELECT M.MON$REMOTE_ADDRESS, M.MON$TIMESTAMP, M.MON$REMOTE_PROCESS, "
                          "M.MON$ATTACHMENT_ID FROM MON$ATTACHMENTS M");
}

TResultadoConsulta ConsultaComputadoresConectados(TSQLConnection& p_Conexao) {
    return consulta(p_Conexao, SQLComputadoresConectados());
}

TResultadoConsulta ConsultaDetalheComputador(TSQLConnection& p_Conexao,
                                             const QString& p_Computador) {
    // The name is bound as a parameter, so quotes in it cannot alter the statement.
    return consulta(p_Conexao, SQLDetalheComputador(), QStringLiteral("COMPUTADOR"), p_Computador);
}

TResultadoConsulta ConsultaConexoesBD(TSQLConnection& p_Conexao) {
    return consulta(p_Conexao, SQLConexoesBD());
}

QString LimpaConexoesPerdidas(TSQLConnection& p_Conexao) {
    return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
        QStringLiteral("EXECUTE PROCEDURE SP_EXCLUI_CON_TEMPO_EXCEDIDO(25);"), p_Conexao);
}

QString FinalizaConexaoBD(TSQLConnection& p_Conexao, qint64 p_IdAnexo,
                          const TExclusaoBackups& p_Exclusao) {
    if (p_Exclusao.AlgumEmAndamento())
        return QStringLiteral("Não é possível finalizar conexões enquanto um backup é executado.");
    const TResultadoConsulta anexo = consulta(
        p_Conexao,
        QStringLiteral("SELECT IIF(MON$ATTACHMENT_ID = CURRENT_CONNECTION, 1, 0) AS PROPRIA, "
                       "MON$SYSTEM_FLAG AS SISTEMA FROM MON$ATTACHMENTS WHERE "
                       "MON$ATTACHMENT_ID = :ID"),
        QStringLiteral("ID"), p_IdAnexo);
    if (!anexo.linhas.empty() && anexo.linhas.front()[0].toInt() == 1)
        return QStringLiteral("Não é possível finalizar a conexão do próprio MIRAX DIDUVU.");
    if (!anexo.linhas.empty() && anexo.linhas.front()[1].toInt() != 0)
        return QStringLiteral("Não é possível finalizar uma conexão do próprio Firebird.");
    // The statement refuses the same attachments by itself, should they change meanwhile.
    TSQLQuery exclusao(p_Conexao,
                       QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID "
                                      "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                      "MON$SYSTEM_FLAG = 0"));
    exclusao.ParamByName(QStringLiteral("ID"), p_IdAnexo);
    exclusao.ExecSQL();
    return QStringLiteral("OK");
}
