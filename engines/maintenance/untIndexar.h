#pragma once

#include "base/database/untConexao.h"

#include <QString>
#include <QStringList>
#include <functional>

// The index rebuild schedule of section INDEXAR of MIRAX_DIDUVU.INI.
struct TConfigIndexar {
    QString Frequencia = QStringLiteral("S"); // "S" weekly, "M" monthly, "N" none
    int MesDia = 0;
    QString SemDia;
    QString Hora;
    bool Desligar = false;

    bool operator==(const TConfigIndexar&) const = default;
};

// What the Indexar tab selects after loading: the frequency item and the day's code.
struct TTelaIndexar {
    int Frequencia = 2;
    QString CodigoDia;
};

// The index rebuild: its stored schedule (kept, never acted upon) and the rebuild on demand.
// One value per settings file; whoever shows the schedule holds it.
class TIndexar {
public:
    enum Frequencia { Semanal = 0, Mensal = 1, Nenhuma = 2 };

    // Fixes the settings file: the folder (with its trailing separator) + "MIRAX_DIDUVU.INI";
    // the program's folder when empty.
    explicit TIndexar(const QString& p_PastaAplicacao = QString());

    const QString& ArquivoIni() const { return FArquivo; }
    // The schedule as loaded, or as about to be saved.
    TConfigIndexar Config;
    // A missing file or section gives the defaults.
    void CarregaConfigIndexar();
    void GravaConfigIndexar() const;

    // The day combo's value list for a frequency ("SEG | Segunda" ...; "1 | 1" ... "28 | 28").
    static QStringList ItensDia(int p_Frequencia);
    // The line whose code is p_Codigo, the first when none is; -1 without a list.
    static int IndiceDia(int p_Frequencia, const QString& p_Codigo);
    // The tab as the stored values select it: "S" or "M" with an hour selects that schedule,
    // without one "Nenhuma"; another frequency keeps p_FrequenciaAtual.
    static TTelaIndexar TelaDaConfig(const TConfigIndexar& p_Config, int p_FrequenciaAtual);
    // Saving stops while a weekly or monthly schedule has no hour (the empty mask, or nothing).
    static bool FaltaHora(int p_Frequencia, const QString& p_Hora);
    // The values the Save button stores; no frequency counts as "Nenhuma".
    static TConfigIndexar ConfigDaTela(int p_Frequencia, const QString& p_CodigoDia,
                                       const QString& p_Hora, bool p_Desligar);

    // "Indexar agora": asks first; on Yes reopens the connection, runs SP_INDEXAR and shows the
    // outcome. p_Espera(true/false) sets and resets the waiting cursor around the run. Answers
    // whether it ran; a failure in the database is shown, then raised on.
    static bool IndexarAgora(TSQLConnection& p_Conexao,
                             const std::function<void(bool)>& p_Espera = {});

private:
    QString FArquivo;
};
