/*
 * Works out when an incremental run may start, how long the timer first waits, what the files are
 * called and which level comes next, with every input passed in and no state kept between calls.
 * The names are built in layers: DataArquivo feeds NomeArquivo, and the result is placed in a
 * folder by ArquivoNoServidor, CaminhoRede or ArquivoDestino. ProximoNivel builds the same server
 * names again and compares them with the database's history, so a change to the name format makes
 * the chain already begun today unrecognisable.
 */
#include "engines/backup/untRegrasIncremental.h"

#include "base/app/untLib_Funcoes.h"
#include "base/platform/untArquivoSistema.h"
#include "base/platform/untMapeamentoCaminhos.h"
#include "engines/backup/untCaminhosBackup.h"

#include <algorithm>
#include <limits>

namespace {
const QTime kInicioExpediente(5, 0, 0);
const QTime kFimExpediente(19, 0, 0);

// Drops slashes of either kind at both ends, as ArquivoNoServidor adds its own: "/dados/" becomes
// "dados", and "/" becomes empty, which adds no folder.
QString raizSemBarras(QString p_Raiz) {
    p_Raiz = p_Raiz.trimmed();
    while (p_Raiz.startsWith(u'/') || p_Raiz.startsWith(u'\\'))
        p_Raiz.remove(0, 1);
    while (p_Raiz.endsWith(u'/') || p_Raiz.endsWith(u'\\'))
        p_Raiz.chop(1);
    return p_Raiz;
}

QString nomeDoNivel(const RegrasIncremental::TCadeiaDoDia& p_Cadeia, int p_Nivel) {
    return RegrasIncremental::NomeArquivo(p_Cadeia.NomeBase, p_Nivel, p_Cadeia.Data);
}

// The highest Id wins whatever the order of the rows, and null means the level was never recorded.
// The pointer leads into c.Historico, which must outlive it unchanged.
const RegrasIncremental::TRegistroBackup* ultimoDoNivel(const RegrasIncremental::TCadeiaDoDia& c,
                                                        int p_Nivel) {
    const RegrasIncremental::TRegistroBackup* ultimo = nullptr;
    for (const RegrasIncremental::TRegistroBackup& r : c.Historico)
        if (r.Nivel == p_Nivel && (!ultimo || r.Id > ultimo->Id))
            ultimo = &r;
    return ultimo;
}
} // namespace

namespace RegrasIncremental {
const std::vector<TOpcaoIntervalo>& OpcoesIntervalo() {
    static const std::vector<TOpcaoIntervalo> opcoes{{1800000, QStringLiteral("30 Min.")},
                                                     {3600000, QStringLiteral("1 Hora")},
                                                     {7200000, QStringLiteral("2 Horas")},
                                                     {10800000, QStringLiteral("3 Horas")},
                                                     {14400000, QStringLiteral("4 Horas")}};
    return opcoes;
}

int IntervaloValido(qint64 p_Intervalo) {
    // Compared as 64-bit numbers, so an oversized value cannot wrap into a choice: 4296767296
    // gives the default, not 1800000.
    for (const TOpcaoIntervalo& opcao : OpcoesIntervalo())
        if (opcao.Codigo == p_Intervalo)
            return opcao.Codigo;
    return kIntervaloPadrao;
}

int IntervaloDoTexto(const QString& p_Texto) {
    bool numero = false;
    const qint64 valor = p_Texto.trimmed().toLongLong(&numero);
    return numero ? IntervaloValido(valor) : kIntervaloPadrao;
}

bool DentroDoHorario(const QTime& p_Hora) {
    return p_Hora >= kInicioExpediente && p_Hora <= kFimExpediente;
}

TAcaoTimer DecideTimer(const QTime& p_Hora, bool p_IncrementalEmExecucao,
                       bool p_CompletoEmExecucao) {
    // This test comes first, so a full backup postpones the run only within the working hours: at
    // 20:00 the answer is Nenhuma even while one runs.
    if (p_IncrementalEmExecucao || !DentroDoHorario(p_Hora))
        return TAcaoTimer::Nenhuma;
    return p_CompletoEmExecucao ? TAcaoTimer::Adiar : TAcaoTimer::Executar;
}

int IntervaloInicial(const QDateTime& p_AgoraServidor,
                     const std::optional<QDateTime>& p_CriacaoUltimo, int p_Intervalo) {
    if (!p_CriacaoUltimo)
        return kIntervaloPartida;
    // Only the times of day are subtracted, so both moments must belong to the same day. From
    // 10:00:20 to 10:45:50 is 2730 seconds.
    const int decorrido = p_AgoraServidor.time().msecsSinceStartOfDay() / 1000 -
                          p_CriacaoUltimo->time().msecsSinceStartOfDay() / 1000;
    // Clocks that disagree give no negative wait.
    if (decorrido < 0)
        return p_Intervalo;
    // 5430 seconds count as 1 h 30 min, 5400000 ms; with an interval of 7200000 the wait is then
    // 1800000.
    const int passado = decorrido / 3600 * 3600000 + decorrido % 3600 / 60 * 60000;
    if (passado < p_Intervalo)
        return p_Intervalo - passado;
    // With an interval of 1800000, a file made 30 min 59 s ago still counts as exactly due and
    // waits two minutes; from 31 min on the wait is ten.
    return passado > p_Intervalo ? kIntervaloAtrasado : kIntervaloPartida;
}

QString NomeBaseIncremental(const QString& p_Sistema, const QString& p_ValorDatabase) {
    if (p_Sistema == QLatin1String("PRYNE"))
        return QStringLiteral("MIRAXPR2");
    if (p_Sistema == QLatin1String("TABRIM"))
        return NomeBaseBackup(
            p_Sistema, QStringLiteral("MIRAX"),
            SeparaLinhaDatabase(QStringLiteral("Database=") + p_ValorDatabase).Caminho);
    if (p_Sistema == QLatin1String("ZUQA"))
        return QStringLiteral("ZUQA");
    // Any product line not named above gets this name too.
    return QStringLiteral("MIRAX");
}

QString DataArquivo(const QDate& p_Data) {
    // Capital MM is the month; in Qt's formats mm would be the minutes.
    return p_Data.toString(QStringLiteral("yyyy_MM_dd"));
}

QString NomeArquivo(const QString& p_NomeBase, int p_Nivel, const QDate& p_Data) {
    return p_NomeBase + u'_' + QString::number(p_Nivel) + u'_' + DataArquivo(p_Data) +
           QStringLiteral(".nbk");
}

QString ArquivoNoServidor(const TServidorIncremental& p_Servidor, const QString& p_Nome) {
    // Only an exact "L" means Linux; an empty or lower-case type takes the Windows form.
    if (p_Servidor.TipoServidor != QLatin1String("L"))
        return CaminhoRede(p_Servidor, p_Nome);
    const QString raiz = raizSemBarras(p_Servidor.UnidPasta);
    return u'/' + (raiz.isEmpty() ? QString() : raiz + u'/') + QStringLiteral("MIRAX/") +
           p_Servidor.Sistema + u'/' + p_Nome;
}

QString CaminhoRede(const TServidorIncremental& p_Servidor, const QString& p_Nome) {
    return QStringLiteral("\\\\") + p_Servidor.Servidor + QStringLiteral("\\MIRAX\\") +
           p_Servidor.Sistema + u'\\' + p_Nome;
}

QString ArquivoDestino(const QString& p_Destino, const QString& p_Nome) {
    // Windows paths are joined here with a backslash unless they end in a slash of either kind:
    // "D:\bkp" and "D:\bkp\" both give "D:\bkp\a.nbk".
    if (!MapeamentoCaminhos::EhCaminhoWindows(p_Destino))
        return ArquivoSistema::Junta(p_Destino, p_Nome);
    return p_Destino.endsWith(u'\\') || p_Destino.endsWith(u'/') ? p_Destino + p_Nome
                                                                 : p_Destino + u'\\' + p_Nome;
}

QStringList ArgumentosFbsvcmgr(const QString& p_Servidor, const QString& p_Banco, int p_Nivel,
                               const QString& p_ArquivoServidor) {
    return {p_Servidor + QStringLiteral(":service_mgr"),
            QStringLiteral("-user"),
            QStringLiteral("sysdba"),
            QStringLiteral("-action_nbak"),
            QStringLiteral("-nbk_level"),
            QString::number(p_Nivel),
            QStringLiteral("-dbname"),
            p_Banco,
            QStringLiteral("-nbk_file"),
            p_ArquivoServidor};
}

QString LinhaComando(const QStringList& p_Argumentos) {
    // Joined without quotes, so a path with spaces no longer reads as one argument; the list
    // itself keeps each argument whole.
    return QStringLiteral("fbsvcmgr ") + p_Argumentos.join(u' ');
}

QString LinhaMove(const QString& p_CaminhoRede, const QString& p_ArquivoDestino) {
    return QStringLiteral("Move ") + p_CaminhoRede + u' ' + p_ArquivoDestino;
}

bool TerminalDesignado(const QString& p_CampoVar, const QString& p_Terminal) {
    // Without the first test an empty row would match a terminal without a name.
    return !p_Terminal.isEmpty() && p_CampoVar == p_Terminal;
}

TProximoNivel ProximoNivel(const TCadeiaDoDia& p_Cadeia) {
    TProximoNivel proximo;
    // The lowest possible value lets the record of level 0 pass the order test below.
    qint64 anterior = std::numeric_limits<qint64>::min();
    QString parada;
    bool faltaNoDestino = false;
    // Climbs from level 0 and stops at the first level that is not recorded, not today's, out of
    // order or not in the destination; that level is the one to make. With 0 and 1 in order and no
    // record of 2, the answer is 2.
    for (;; ++proximo.Nivel) {
        const int nivel = proximo.Nivel;
        const TRegistroBackup* registro = ultimoDoNivel(p_Cadeia, nivel);
        const QString esperado = ArquivoNoServidor(p_Cadeia.Servidor, nomeDoNivel(p_Cadeia, nivel));
        if (!registro) {
            parada = QStringLiteral("O banco não tem registro de backup de nível %1.").arg(nivel);
            break;
        }
        if (registro->Arquivo.trimmed() != esperado) {
            parada = QStringLiteral("O último backup de nível %1 registrado no banco é %2, que "
                                    "não é da cadeia de hoje.")
                         .arg(nivel)
                         .arg(registro->Arquivo.trimmed());
            break;
        }
        // A new level 0 with Id 50 after a level 1 with Id 41 means that level 1 was made over an
        // older base, so the climb stops at 1.
        if (registro->Id <= anterior) {
            parada = QStringLiteral("O último backup de nível %1 registrado no banco é anterior "
                                    "ao de nível %2.")
                         .arg(nivel)
                         .arg(nivel - 1);
            break;
        }
        if (!p_Cadeia.NiveisNoDestino.count(nivel)) {
            // The history is in order here and only the file is missing, so the flag selects a
            // different message from the one in parada.
            faltaNoDestino = true;
            break;
        }
        anterior = registro->Id;
    }
    // The set is sorted, so its last element is the highest level. A file at or above the level to
    // be made breaks the chain: with {0, 2} and good records of 0 and 1 the climb stops at 1, and
    // 2 is left over. With {0} alone, level 1 is simply made again and the reason for stopping is
    // dropped.
    const bool sobraNoDestino =
        !p_Cadeia.NiveisNoDestino.empty() && *p_Cadeia.NiveisNoDestino.rbegin() >= proximo.Nivel;
    if (!sobraNoDestino)
        return proximo;
    if (faltaNoDestino)
        proximo.Quebra = QStringLiteral("O arquivo %1 da cadeia de hoje não está no destino.")
                             .arg(nomeDoNivel(p_Cadeia, proximo.Nivel));
    else
        proximo.Quebra = parada + QStringLiteral(" Os arquivos de hoje no destino não continuam "
                                                 "o histórico de backups do banco.");
    return proximo;
}
} // namespace RegrasIncremental
