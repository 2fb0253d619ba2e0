/*
 * Loads and saves one terminal's backup schedule, a UC_BACKUP row with three time slots, and
 * mirrors it to an INI file. A load searches by MAC address, then by computer name, into a fresh
 * record that replaces FRegistro only at the end. A save draws a key when the record has none,
 * builds one UPDATE OR INSERT with named parameters and writes the INI copy only after the
 * database answered OK. The record is the only state kept between calls, so a caller loads, edits
 * it and then saves.
 */
#include "engines/backup/untUC_BackupCTR.h"

#include "base/app/untLib_Funcoes.h"
#include "base/database/untComandoParametrizado.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/untIniFile.h"

#include <QRegularExpression>

namespace {
const QString kSecao = QStringLiteral("BACKUP");
const QString kFormatoHora = QStringLiteral("hh:mm:ss");

TSQLConnection& conexaoPrincipal() {
    return TDMLocal_Server::Instancia()->SQLCon_Local_Server;
}

// The terminal's row by one of its two keys; p_Coluna is "MACADRESS" or "COMPUTADOR", and the
// value goes as the parameter of the same name.
QString consultaBackup(const QString& p_Coluna) {
    // The column name is joined into the text because it cannot be a parameter; both calls pass
    // fixed literals. With "MACADRESS" the statement ends in WHERE MACADRESS = :MACADRESS, and
    // carregaLinha binds the value under that same name.
    return QStringLiteral("SELECT ID_UCBACKUP, MACADRESS, COMPUTADOR, HORARIO_1, ATIVO_1, "
                          "PASTA_BACKUP_1, ULTIMO_BACKUP_1, HORARIO_2, ATIVO_2, PASTA_BACKUP_2, "
                          "ULTIMO_BACKUP_2, HORARIO_3, ATIVO_3, PASTA_BACKUP_3, ULTIMO_BACKUP_3, "
                          "UNID_PASTA_LINUX, TIPO_SERVIDOR, EMAILBACKUP FROM UC_BACKUP ") +
           QStringLiteral("WHERE ") + p_Coluna + QStringLiteral(" = :") + p_Coluna;
}

// A null or unreadable time becomes 00:00, the value a new slot starts with, so a loaded slot
// holds a time that gravaIni can format; an invalid QTime would give an empty string.
QTime horaDe(const QVariant& p_Valor) {
    const QTime hora = p_Valor.toTime();
    return hora.isValid() ? hora : QTime(0, 0);
}

void copiaLinha(const TSQLQuery& p_Consulta, TRegistroUCBackup& p_Registro) {
    auto campo = [&](const QString& coluna) { return p_Consulta.FieldByName(coluna); };
    p_Registro.ID_UCBACKUP = campo(QStringLiteral("ID_UCBACKUP")).toInt();
    p_Registro.MACADRESS = campo(QStringLiteral("MACADRESS")).toString();
    p_Registro.COMPUTADOR = campo(QStringLiteral("COMPUTADOR")).toString();
    // Slot n takes the columns with suffix n: HORARIO_2, ATIVO_2 and so on for n = 2. A null last
    // run becomes an invalid QDateTime, which valorUltimoBackup later reads as no recorded time.
    for (int n = 1; n <= 3; ++n) {
        const QString sufixo = QString::number(n);
        TRegistroUCBackup::Horario& slot = p_Registro.Slot(n);
        slot.HORARIO = horaDe(campo(QStringLiteral("HORARIO_") + sufixo));
        slot.ATIVO = campo(QStringLiteral("ATIVO_") + sufixo).toString();
        slot.PASTA_BACKUP = campo(QStringLiteral("PASTA_BACKUP_") + sufixo).toString();
        slot.ULTIMO_BACKUP = campo(QStringLiteral("ULTIMO_BACKUP_") + sufixo).toDateTime();
    }
    p_Registro.UNID_PASTA_LINUX = campo(QStringLiteral("UNID_PASTA_LINUX")).toString();
    p_Registro.TIPO_SERVIDOR = campo(QStringLiteral("TIPO_SERVIDOR")).toString();
    if (p_Registro.TIPO_SERVIDOR.isEmpty())
        p_Registro.TIPO_SERVIDOR = QStringLiteral("W");
    p_Registro.EMAILBACKUP = campo(QStringLiteral("EMAILBACKUP")).toString();
}

// Loads the first row whose p_Coluna holds p_Valor; false when there is none.
bool carregaLinha(const QString& p_Coluna, const QString& p_Valor, TRegistroUCBackup& p_Registro) {
    TSQLQuery consulta(conexaoPrincipal(), consultaBackup(p_Coluna));
    consulta.ParamByName(p_Coluna, p_Valor);
    consulta.Open();
    // p_Registro stays untouched when nothing matches, so the same record can go into the second
    // search.
    if (consulta.Eof())
        return false;
    copiaLinha(consulta, p_Registro);
    return true;
}

bool lePastasSeparadas() {
    TSQLQuery consulta(conexaoPrincipal(),
                       QStringLiteral("SELECT CONTEUDO FROM CONFIGURACAO WHERE MAQUINA = "
                                      "'#CONFIG_SISTEMA#' AND IDENTIFICADOR = 'PASTA_TABELIONATO' "
                                      "AND PARAMETRO = 'SEPARADAS'"));
    consulta.Open();
    // The Eof test comes first so that no field is read without a row; a missing setting means
    // false.
    return !consulta.Eof() &&
           consulta.FieldByName(QStringLiteral("CONTEUDO")).toString() == QLatin1String("S");
}

// The value written for a last-run column: the later of the stored and the recorded time, so
// that settings loaded before a run never take the run's time back; without a recorded time
// the stored one stays. The recorded time goes as parameter ULTIMO_BACKUP_n.
QString valorUltimoBackup(int p_Numero, const QDateTime& p_Registrado,
                          TParametrosSQL& p_Parametros) {
    const QString coluna = QStringLiteral("ULTIMO_BACKUP_%1").arg(p_Numero);
    const QString guardado = QStringLiteral("(SELECT ") + coluna +
                             QStringLiteral(" FROM UC_BACKUP WHERE ID_UCBACKUP = :ID_UCBACKUP)");
    // This expression has no marker of its own, so no parameter is added for it. On a new row the
    // subselect finds nothing and the column gets NULL.
    if (!p_Registrado.isValid())
        return guardado;
    p_Parametros.emplace_back(coluna, AoSegundo(p_Registrado));
    const QString registrado = QStringLiteral("CAST(:") + coluna + QStringLiteral(" AS TIMESTAMP)");
    // MAXVALUE answers NULL when one argument is NULL, so COALESCE puts the recorded time in place
    // of a missing stored one. Stored 22:00 against recorded 21:00 keeps 22:00; nothing stored
    // gives MAXVALUE(21:00, 21:00), which is 21:00.
    return QStringLiteral("MAXVALUE(COALESCE(") + guardado + QStringLiteral(", ") + registrado +
           QStringLiteral("), ") + registrado + u')';
}

// The write of the record: every value a parameter named after its column.
struct TComandoGravacao {
    QString SQL;
    TParametrosSQL Parametros;
};

TComandoGravacao comandoGravacao(const TRegistroUCBackup& p_Registro) {
    TComandoGravacao c;
    QStringList valores;
    // Adds a parameter and its marker together, so that neither is present without the other. The
    // calls must follow the column list of the statement below, since VALUES is matched by
    // position.
    auto valor = [&](const QString& coluna, const QVariant& v) {
        c.Parametros.emplace_back(coluna, v);
        valores << u':' + coluna;
    };
    valor(QStringLiteral("ID_UCBACKUP"), p_Registro.ID_UCBACKUP);
    valor(QStringLiteral("MACADRESS"), p_Registro.MACADRESS);
    valor(QStringLiteral("COMPUTADOR"), p_Registro.COMPUTADOR);
    valor(QStringLiteral("UNID_PASTA_LINUX"), p_Registro.UNID_PASTA_LINUX);
    for (int n = 1; n <= 3; ++n) {
        const QString sufixo = QString::number(n);
        const TRegistroUCBackup::Horario& slot = p_Registro.Slot(n);
        valor(QStringLiteral("HORARIO_") + sufixo, AoSegundo(slot.HORARIO));
        valor(QStringLiteral("ATIVO_") + sufixo, slot.ATIVO);
        valor(QStringLiteral("PASTA_BACKUP_") + sufixo, slot.PASTA_BACKUP);
        // An expression instead of a plain marker, placed fourth because ULTIMO_BACKUP_n is the
        // fourth column of each slot. Its subselect uses :ID_UCBACKUP again, the parameter added
        // first.
        valores << valorUltimoBackup(n, slot.ULTIMO_BACKUP, c.Parametros);
    }
    valor(QStringLiteral("TIPO_SERVIDOR"), p_Registro.TIPO_SERVIDOR);
    valor(QStringLiteral("EMAILBACKUP"), p_Registro.EMAILBACKUP.trimmed());
    // MATCHING on the key lets one statement serve both cases: an existing ID_UCBACKUP is updated,
    // a fresh one from the generator is inserted.
    c.SQL = QStringLiteral("UPDATE OR INSERT INTO UC_BACKUP (ID_UCBACKUP, MACADRESS, COMPUTADOR, "
                           "UNID_PASTA_LINUX, HORARIO_1, ATIVO_1, PASTA_BACKUP_1, "
                           "ULTIMO_BACKUP_1, HORARIO_2, ATIVO_2, PASTA_BACKUP_2, "
                           "ULTIMO_BACKUP_2, HORARIO_3, ATIVO_3, PASTA_BACKUP_3, "
                           "ULTIMO_BACKUP_3, TIPO_SERVIDOR, EMAILBACKUP) VALUES (") +
            valores.join(QStringLiteral(", ")) + QStringLiteral(") ") +
            QStringLiteral("MATCHING (ID_UCBACKUP)");
    return c;
}

// The copy carries no last-run times, and the hours go as text such as 07:30:00.
void gravaIni(const TRegistroUCBackup& p_Registro) {
    TIniFile ini(TUC_BackupCTR::ArquivoIni());
    auto grava = [&](const QString& chave, const QString& valor) {
        ini.WriteString(kSecao, chave, valor);
    };
    grava(QStringLiteral("ID_BACKUP"), QString::number(p_Registro.ID_UCBACKUP));
    grava(QStringLiteral("MACADRESS"), p_Registro.MACADRESS);
    grava(QStringLiteral("COMPUTADOR"), p_Registro.COMPUTADOR);
    grava(QStringLiteral("UNID_PASTA_LINUX"), p_Registro.UNID_PASTA_LINUX);
    for (int n = 1; n <= 3; ++n) {
        const QString sufixo = QString::number(n);
        const TRegistroUCBackup::Horario& slot = p_Registro.Slot(n);
        grava(QStringLiteral("HORARIO_") + sufixo, slot.HORARIO.toString(kFormatoHora));
        grava(QStringLiteral("ATIVO_") + sufixo, slot.ATIVO);
        grava(QStringLiteral("PASTA_BACKUP_") + sufixo, slot.PASTA_BACKUP);
    }
    grava(QStringLiteral("TIPO_SERVIDOR"), p_Registro.TIPO_SERVIDOR);
    grava(QStringLiteral("EMAILBACKUP"), p_Registro.EMAILBACKUP);
}
} // namespace

QString TUC_BackupCTR::ArquivoIni() {
    return PastaAplicacao() + QStringLiteral("MIRAX_DIDUVU.INI");
}

void TUC_BackupCTR::CarregaDadosBackup(const QString& p_MacAddress, const QString& p_Computador) {
    // Lives until the method returns, so it covers up to three queries: MAC address, computer name
    // and CONFIGURACAO.
    TAberturaConexao aberta(conexaoPrincipal());
    GravaLog(QStringLiteral("DIDUVU - CarregarDadosBackup = MacAddress = ") + p_MacAddress);
    // Filled apart from FRegistro: an exception from a query leaves the member as it was, and a
    // search without a result ends in a record with defaults and key 0, which the next save treats
    // as new.
    TRegistroUCBackup registro;
    bool achou = carregaLinha(QStringLiteral("MACADRESS"), p_MacAddress, registro);
    if (!achou) {
        GravaLog(QStringLiteral("DIDUVU - CarregarDadosBackup = Computador = ") + p_Computador);
        achou = carregaLinha(QStringLiteral("COMPUTADOR"), p_Computador, registro);
    }
    if (achou)
        GravaLog(QStringLiteral("DIDUVU - CarregarDadosBackup = Ok : ID_UCBAKCUP = ") +
                 QString::number(registro.ID_UCBACKUP));
    else
        GravaLog(QStringLiteral("DIDUVU - CarregarDadosBackup = Vazio"));
    registro.PastasSeparadas = lePastasSeparadas();
    FRegistro = registro;
}

bool TUC_BackupCTR::GravaDadosBackup() {
    TAberturaConexao aberta(conexaoPrincipal());
    if (FRegistro.ID_UCBACKUP <= 0) {
        const qint64 chave = TDMLocal_Server::Instancia()->RetornaValorGenerator(
            QStringLiteral("ID_UCBACKUP_GEN"), 1);
        // No key means the generator could not be read (already reported): no row is written.
        if (chave <= 0)
            return false;
        // The key stays in FRegistro even if the write below fails, so another attempt uses it
        // again instead of drawing a second one.
        FRegistro.ID_UCBACKUP = static_cast<int>(chave);
    }
    const TComandoGravacao comando = comandoGravacao(FRegistro);
    QString resultado;
    try {
        ExecutaComandoNoBanco(comando.SQL, comando.Parametros, conexaoPrincipal(), &resultado);
    } catch (const ErroScript& e) {
        // The error becomes the text that is logged and compared below, so a refused statement
        // answers false. Exceptions of unrelated types still reach the caller.
        resultado = e.resultado();
    }
    GravaLog(QStringLiteral("GRAVAR INFORMAÇÕES BACKUP: RESULTADO = ") + resultado);
    const bool ok = resultado == QLatin1String("OK");
    if (ok)
        gravaIni(FRegistro);
    return ok;
}

qint64 TUC_BackupCTR::RetornaGenerator(const QString& p_NomeGen, TSQLConnection* p_Conexao) {
    // The name goes into the statement as it is, so only a plain identifier may.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identificador.match(p_NomeGen).hasMatch())
        throw fb::ErroBanco(QStringLiteral("Nome de generator inválido: ") + p_NomeGen);
    TSQLConnection& conexao = p_Conexao ? *p_Conexao : conexaoPrincipal();
    TAberturaConexao aberta(conexao);
    TSQLQuery consulta(conexao, QStringLiteral("SELECT GEN_ID(") + p_NomeGen +
                                    QStringLiteral(", 0) AS NOVO FROM RDB$DATABASE"));
    consulta.Open();
    // RDB$DATABASE holds exactly one row, so the value can be read without an Eof test.
    return consulta.FieldByName(QStringLiteral("NOVO")).toLongLong();
}
