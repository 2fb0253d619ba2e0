/*
 * Keeps the index rebuild schedule in an INI section, translates it to and from the selections of
 * a settings tab, and runs the rebuild on demand. Loading goes from the INI to Config, through
 * TelaDaConfig to a frequency and day code, and through IndiceDia to a line of the ItensDia list.
 * Saving goes back through ConfigDaTela and GravaConfigIndexar, with FaltaHora as the check to
 * make before it. IndexarAgora stands apart and reads nothing of the schedule.
 */
#include "engines/maintenance/untIndexar.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/database/untAnexoProprio.h"
#include "base/database/untConexao.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/untIniFile.h"

namespace {
const QString kSecao = QStringLiteral("INDEXAR");
const QString kMascaraVazia = QStringLiteral(":");

// The time edit's empty mask, or nothing at all as the file keeps it.
bool semHora(const QString& p_Hora) {
    const QString hora = p_Hora.trimmed();
    return hora.isEmpty() || hora == kMascaraVazia;
}

// The part before the separator: "SEG | Segunda" gives SEG.
QString codigoDa(const QString& p_Linha) {
    return p_Linha.section(QStringLiteral(" | "), 0, 0).trimmed();
}

// Resets the waiting cursor however the run ends.
class TCursorEspera {
public:
    explicit TCursorEspera(const std::function<void(bool)>& p_Espera) : FEspera(p_Espera) {
        if (FEspera)
            FEspera(true);
    }
    ~TCursorEspera() {
        if (FEspera)
            FEspera(false);
    }
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;

private:
    // Only a reference, so the function passed in must outlive this object, as the parameter of
    // IndexarAgora does.
    const std::function<void(bool)>& FEspera;
};
} // namespace

TIndexar::TIndexar(const QString& p_PastaAplicacao)
    : FArquivo((p_PastaAplicacao.isEmpty() ? PastaAplicacao() : p_PastaAplicacao) +
               QStringLiteral("MIRAX_DIDUVU.INI")) {}

void TIndexar::CarregaConfigIndexar() {
    const TIniFile ini(FArquivo);
    TConfigIndexar& c = Config;
    // The fallbacks equal the defaults of TConfigIndexar: an empty file gives "S" without an hour,
    // which TelaDaConfig then shows as Nenhuma.
    c.Frequencia = ini.ReadString(kSecao, QStringLiteral("FREQUENCIA"), QStringLiteral("S"));
    c.MesDia = ini.ReadInteger(kSecao, QStringLiteral("MES_DIA"), 0);
    c.SemDia = ini.ReadString(kSecao, QStringLiteral("SEM_DIA"), QString());
    c.Hora = ini.ReadString(kSecao, QStringLiteral("HORA"), QString());
    c.Desligar = ini.ReadBool(kSecao, QStringLiteral("DESLIGAR"), false);
}

void TIndexar::GravaConfigIndexar() const {
    TIniFile ini(FArquivo);
    const TConfigIndexar& c = Config;
    ini.WriteString(kSecao, QStringLiteral("FREQUENCIA"), c.Frequencia);
    ini.WriteInteger(kSecao, QStringLiteral("MES_DIA"), c.MesDia);
    ini.WriteString(kSecao, QStringLiteral("SEM_DIA"), c.SemDia);
    // The empty mask is stored as nothing, so a reload gives an empty string and not ":".
    ini.WriteString(kSecao, QStringLiteral("HORA"), semHora(c.Hora) ? QString() : c.Hora);
    ini.WriteInteger(kSecao, QStringLiteral("DESLIGAR"), c.Desligar ? 1 : 0);
}

QStringList TIndexar::ItensDia(int p_Frequencia) {
    if (p_Frequencia == Semanal)
        return {QStringLiteral("SEG | Segunda"), QStringLiteral("TER | Terça"),
                QStringLiteral("QUA | Quarta"),  QStringLiteral("QUI | Quinta"),
                QStringLiteral("SEX | Sexta"),   QStringLiteral("SAB | Sábado")};
    QStringList dias;
    // Stops at 28, the last day that every month has.
    if (p_Frequencia == Mensal)
        for (int n = 1; n <= 28; ++n)
            dias << QStringLiteral("%1 | %1").arg(n);
    return dias;
}

int TIndexar::IndiceDia(int p_Frequencia, const QString& p_Codigo) {
    const QStringList itens = ItensDia(p_Frequencia);
    if (itens.isEmpty())
        return -1;
    // Codes are compared exactly. In the weekly list QUA gives 2; an unknown code, such as the 0
    // of a monthly schedule stored without its day, falls through to the first line.
    for (int i = 0; i < itens.size(); ++i)
        if (codigoDa(itens[i]) == p_Codigo)
            return i;
    return 0;
}

TTelaIndexar TIndexar::TelaDaConfig(const TConfigIndexar& p_Config, int p_FrequenciaAtual) {
    const bool semanal = p_Config.Frequencia == QLatin1String("S");
    const bool mensal = p_Config.Frequencia == QLatin1String("M");
    // A weekly or monthly schedule without its hour is none the user gave: the defaults of a
    // terminal that never saved, or what the hidden tab of another terminal saved. Shown as
    // such, it would refuse the first save of a tab nobody touched.
    if ((semanal || mensal) && semHora(p_Config.Hora))
        return {Nenhuma, QString()};
    if (semanal)
        return {Semanal, p_Config.SemDia};
    // The number becomes text without padding, as ItensDia writes its codes: 5 matches "5 | 5".
    if (mensal)
        return {Mensal, QString::number(p_Config.MesDia)};
    return {p_FrequenciaAtual, QString()};
}

bool TIndexar::FaltaHora(int p_Frequencia, const QString& p_Hora) {
    return (p_Frequencia == Semanal || p_Frequencia == Mensal) && semHora(p_Hora);
}

TConfigIndexar TIndexar::ConfigDaTela(int p_Frequencia, const QString& p_CodigoDia,
                                      const QString& p_Hora, bool p_Desligar) {
    // SemDia stays empty except for a weekly schedule. The hour is kept as given, mask included;
    // GravaConfigIndexar empties it.
    TConfigIndexar c;
    c.Hora = p_Hora;
    c.Desligar = p_Desligar;
    switch (p_Frequencia) {
    case Semanal:
        c.Frequencia = QStringLiteral("S");
        c.MesDia = 0;
        c.SemDia = p_CodigoDia;
        break;
    case Mensal:
        c.Frequencia = QStringLiteral("M");
        c.MesDia = p_CodigoDia.trimmed().toInt(); // 0 when it is not a number
        break;
    default:
        c.Frequencia = QStringLiteral("N");
        c.MesDia = 1;
        break;
    }
    return c;
}

bool TIndexar::IndexarAgora(TSQLConnection& p_Conexao, const std::function<void(bool)>& p_Espera) {
    if (MostraMensagem(
            0,
            QStringLiteral("Este procedimento pode deixar o uso do sistema\r\nmais lento "
                           "durante sua execução. Continuar assim mesmo?"),
            36) != 6)
        return false;
    p_Conexao.Close();
    p_Conexao.Open();
    // Declared outside the try because the lambda fills it by reference and the handler still
    // reads it after a failed run.
    QString resultado;
    try {
        // Destroyed when the try block is left, before the handler's body runs, so the waiting
        // cursor is reset before either outcome message appears.
        TCursorEspera cursor(p_Espera);
        // A rebuild takes minutes on a large database: it runs on a worker, on an attachment
        // of its own, while the window goes on serving its events.
        NumAnexoProprio(p_Conexao.Params, [&resultado](TSQLConnection& p_Propria) {
            const TAberturaConexao aberta(p_Propria);
            TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
                QStringLiteral("EXECUTE PROCEDURE SP_INDEXAR;"), p_Propria, &resultado);
        });
    } catch (const ErroScript&) {
        MostraMensagem(0, resultado, 64);
        throw;
    }
    // A run that raised nothing but left a text other than OK shows that text and still answers
    // true.
    MostraMensagem(0,
                   resultado == QLatin1String("OK")
                       ? QStringLiteral("Indexação concluída com sucesso!")
                       : resultado,
                   64);
    return true;
}
