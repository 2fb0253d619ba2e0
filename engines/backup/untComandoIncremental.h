#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// How a program run by ExecutaEAguarda ended.
struct TResultadoComando {
    bool Iniciado = false;
    bool TempoEsgotado = false;
    bool Normal = false; // it ended by itself, not by a signal
    int Codigo = -1;
    QString Saida; // standard output and error together
    QString Erro;  // why it could not be started

    bool Sucesso() const { return Iniciado && !TempoEsgotado && Normal && Codigo == 0; }
    // What went wrong, for the reports; empty on success.
    QString Motivo(const QString& p_Nome) const;
};

// Runs p_Programa with its argument vector (no shell between), in the working folder p_Pasta
// (set for the child only) and with p_Ambiente as its environment, and waits for its end on a
// worker (the thread of the windows serves its events meanwhile). p_AoAguardar runs on that
// worker whenever more than p_Aviso ms have passed since it last ran. A program still running
// after p_Limite ms is killed.
TResultadoComando ExecutaEAguarda(const QString& p_Programa, const QStringList& p_Argumentos,
                                  const QString& p_Pasta, const QProcessEnvironment& p_Ambiente,
                                  qint64 p_Limite, qint64 p_Aviso,
                                  const std::function<void()>& p_AoAguardar);
