/*
 * Backs the settings page for two engines, each with its own shared copy in memory and its own INI
 * section. The loading functions fill the copy from the file; the saving ones replace the copy and
 * then write the file. The index part also turns the schedule tab's choices into values and back
 * into combo lines, and can rebuild the indexes at once through a database procedure, with a
 * confirmation before and a result message after.
 */
#include "app/untMotoresConfiguracoes.h"

#include "app/untIniDiduvu.h"
#include "app/untLib_Funcoes.h"
#include "app/untLib_Mensagem.h"
#include "database/untTransacoesBancoDados.h"
#include "platform/untIniFile.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {
const QString kSecaoIncremental = QStringLiteral("BACKUP_INCREMENTAL");
const QString kSecaoIndexar = QStringLiteral("INDEXAR");

TValoresIncremental& valoresIncremental() {
    static TValoresIncremental v;
    return v;
}

TValoresIndexar& valoresIndexar() {
    static TValoresIndexar v;
    return v;
}

// Falls back to 1800000 ms (30 x 60 x 1000, half an hour) for missing or non-numeric text. A
// written "0" is a valid number and is kept, which Cria relies on to tell a disabled backup.
int intervaloLido(const QString& p_Texto) {
    bool ok = false;
    const int valor = p_Texto.trimmed().toInt(&ok);
    return ok ? valor : 1800000;
}

// An untouched time field reads "  :  ", which trims to ":"; that and blank text both mean no
// hour.
bool semHora(const QString& p_Hora) {
    return p_Hora.trimmed() == QLatin1String(":") || p_Hora.trimmed().isEmpty();
}
} // namespace

namespace MotorIncremental {
bool EhTerminalIncremental(TSQLConnection& p_Conexao, const QString& p_Identidade) {
    const TAberturaConexao aberta(p_Conexao);
    TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE "
                                                 "ID_PARAMETRO = 12"));
    consulta.Open();
    // A missing row is read as an empty name, so no field is fetched past the end of the result.
    const QString terminal =
        consulta.Eof() ? QString() : consulta.FieldByName(QStringLiteral("CAMPO_VAR")).toString();
    consulta.Close();
    return !terminal.isEmpty() && terminal == p_Identidade;
}

void Cria(QObject* p_Dono, const QString& p_TipoServidor, const QString& p_EmailBackup) {
    Q_UNUSED(p_Dono);
    Q_UNUSED(p_TipoServidor);
    Q_UNUSED(p_EmailBackup);
    TValoresIncremental& v = valoresIncremental();
    const TIniFile ini(ArquivoIniDiduvu());
    v.Destino = ini.ReadString(kSecaoIncremental, QStringLiteral("DESTINO_BACKUP"), QString());
    v.UnidPasta = ini.ReadString(kSecaoIncremental, QStringLiteral("UNID_PASTA"), QString());
    v.Intervalo =
        intervaloLido(ini.ReadString(kSecaoIncremental, QStringLiteral("INTERVALO"), QString()));
    // Derived on each load and never written: it depends on the tool being on disk as well as on
    // the stored destination and interval.
    v.Habilitado = !v.Destino.isEmpty() && v.Intervalo != 0 && QFileInfo::exists(ArquivoFbsvcmgr());
}

TValoresIncremental Valores() {
    return valoresIncremental();
}

void Grava(const TValoresIncremental& p_Valores) {
    // The copy in memory takes Habilitado as the caller gives it. The file receives only the other
    // three values, so the next Cria works the flag out afresh.
    valoresIncremental() = p_Valores;
    TIniFile ini(ArquivoIniDiduvu());
    ini.WriteString(kSecaoIncremental, QStringLiteral("DESTINO_BACKUP"), p_Valores.Destino);
    ini.WriteString(kSecaoIncremental, QStringLiteral("UNID_PASTA"), p_Valores.UnidPasta);
    ini.WriteInteger(kSecaoIncremental, QStringLiteral("INTERVALO"), p_Valores.Intervalo);
}

void SetTimer(bool p_Ligado) {
    Q_UNUSED(p_Ligado);
}

QString ArquivoFbsvcmgr() {
    return PastaAplicacao() + QStringLiteral("fbsvcmgr");
}
} // namespace MotorIncremental

namespace MotorIndexar {
void Cria() {}

TValoresIndexar Carrega() {
    const TIniFile ini(ArquivoIniDiduvu());
    TValoresIndexar& v = valoresIndexar();
    // The "S" default applies when the key is missing, giving a file without this section a weekly
    // frequency.
    v.Frequencia = ini.ReadString(kSecaoIndexar, QStringLiteral("FREQUENCIA"), QStringLiteral("S"));
    v.MesDia = ini.ReadInteger(kSecaoIndexar, QStringLiteral("MES_DIA"), 0);
    v.SemDia = ini.ReadString(kSecaoIndexar, QStringLiteral("SEM_DIA"), QString());
    v.Hora = ini.ReadString(kSecaoIndexar, QStringLiteral("HORA"), QString());
    // Grava writes this flag as 1 or 0, yet it is read through the shared boolean parser, so "-1"
    // and "True" also count as true. Missing or unknown text gives false.
    v.Desligar = BooleanoDoTextoIni(
        ini.ReadString(kSecaoIndexar, QStringLiteral("DESLIGAR"), QString()), false);
    return v;
}

void Grava(const TValoresIndexar& p_Valores) {
    valoresIndexar() = p_Valores;
    TIniFile ini(ArquivoIniDiduvu());
    ini.WriteString(kSecaoIndexar, QStringLiteral("FREQUENCIA"), p_Valores.Frequencia);
    ini.WriteInteger(kSecaoIndexar, QStringLiteral("MES_DIA"), p_Valores.MesDia);
    ini.WriteString(kSecaoIndexar, QStringLiteral("SEM_DIA"), p_Valores.SemDia);
    // The bare mask is stored as empty text, so the file holds either an hour or nothing, not a
    // lone colon.
    ini.WriteString(kSecaoIndexar, QStringLiteral("HORA"),
                    semHora(p_Valores.Hora) ? QString() : p_Valores.Hora);
    ini.WriteInteger(kSecaoIndexar, QStringLiteral("DESLIGAR"), p_Valores.Desligar ? 1 : 0);
}

// The text before the bar is the day's code and the rest is what the user reads. A frequency that
// is neither weekly nor monthly gives an empty list.
QStringList ItensDia(int p_Frequencia) {
    if (p_Frequencia == Semanal)
        return {QStringLiteral("SEG | Segunda"), QStringLiteral("TER | Terça"),
                QStringLiteral("QUA | Quarta"),  QStringLiteral("QUI | Quinta"),
                QStringLiteral("SEX | Sexta"),   QStringLiteral("SAB | Sábado")};
    QStringList dias;
    // Stops at 28, the last day that every month has, so a monthly schedule never names a day
    // February lacks. Both %1 marks take the same number: day 5 becomes "5 | 5".
    if (p_Frequencia == Mensal)
        for (int dia = 1; dia <= 28; ++dia)
            dias << QStringLiteral("%1 | %1").arg(dia);
    return dias;
}

// Only the two real frequencies are checked, since with no schedule the hour has no use. The mask
// "  :  " trims to ":" and counts as missing.
bool FaltaHora(int p_Frequencia, const QString& p_Hora) {
    return (p_Frequencia == Semanal || p_Frequencia == Mensal) &&
           p_Hora.trimmed() == QLatin1String(":");
}

// p_CodigoDia means a weekday code or a day number depending on the frequency: weekly with "TER"
// gives SemDia "TER" and MesDia 0, while monthly with "15" gives MesDia 15 and leaves SemDia
// empty.
TValoresIndexar ValoresDaTela(int p_Frequencia, const QString& p_CodigoDia, const QString& p_Hora,
                              bool p_Desligar) {
    TValoresIndexar v;
    v.Hora = p_Hora;
    v.Desligar = p_Desligar;
    if (p_Frequencia == Semanal) {
        v.Frequencia = QStringLiteral("S");
        v.MesDia = 0;
        v.SemDia = p_CodigoDia;
    } else if (p_Frequencia == Mensal) {
        v.Frequencia = QStringLiteral("M");
        v.MesDia = p_CodigoDia.toInt();
    } else {
        // Every other index lands here, including the -1 a Qt combo reports when nothing is
        // selected. The day code is ignored.
        v.Frequencia = QStringLiteral("N");
        v.MesDia = 1;
    }
    return v;
}

// An answer other than 6 returns before the connection is touched or the waiting cursor is set.
void IndexarAgora(TSQLConnection& p_Conexao, const std::function<void(bool)>& p_Espera) {
    if (MostraMensagem(0,
                       QStringLiteral("Este procedimento pode deixar o uso do sistema\r\nmais "
                                      "lento durante sua execução. Continuar assim mesmo?"),
                       36) != 6)
        return;
    p_Conexao.Close();
    p_Conexao.Open();
    p_Espera(true);
    QString resultado;
    // Runs on leaving the function, whether normally or by an exception, so the cursor is reset
    // and the outcome shown in both cases. The cursor goes back before the message opens.
    // resultado must be declared before this guard, because locals are destroyed in reverse order
    // and the guard still reads it.
    auto mostra = qScopeGuard([&] {
        p_Espera(false);
        MostraMensagem(0,
                       resultado == QLatin1String("OK")
                           ? QStringLiteral("Indexação concluída com sucesso!")
                           : resultado,
                       64);
    });
    // The script leaves its outcome in resultado: "OK" selects the success text, and anything else
    // is shown to the user as it stands.
    TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(QStringLiteral("EXECUTE PROCEDURE SP_INDEXAR;"),
                                                    p_Conexao, &resultado);
}
} // namespace MotorIndexar
