#pragma once

#include "base/database/untConexao.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <thread>
#include <vector>

class QTimer;
class TExclusaoBackups;

// Clears the sessions of crashed clients: once at start on a thread of its own, then every
// 30 minutes from a timer of the user-interface thread. Every run uses a connection of its
// own, built from parameters made on the user-interface thread, and the monitor's lock keeps
// two of its runs apart. Whatever it shows reaches the window on the user-interface thread.
class TMonitoraBanco {
public:
    // Created on the user-interface thread; starts the first run at once.
    explicit TMonitoraBanco(int p_TempoDeExclusaoEmMinutos, int p_IntervaloMs = 1800000);
    ~TMonitoraBanco();
    TMonitoraBanco(const TMonitoraBanco&) = delete;
    TMonitoraBanco& operator=(const TMonitoraBanco&) = delete;

    // The minute limit of every run.
    int TempoDeExclusaoEmMinutos() const { return FTempoDeExclusaoEmMinutos; }
    // "EXECUTE PROCEDURE SP_EXCLUI_CON_TEMPO_EXCEDIDO(" + minutes + ")".
    static QString ComandoExclusao(int p_Minutos);
    // The parameters of the suite's main database, its location read again from the
    // connection files. User-interface thread only: it reads the deployment settings.
    static QStringList ParametrosConexao();
    // One clean-up run on a connection of its own; callable from any thread. A connection
    // failure is notified by the connection factory on the user-interface thread.
    void ExcluiConexoesPerdidas(const QStringList& p_Parametros);
    // The same with parameters read now (the timer's run, on the user-interface thread).
    void ExcluiConexoesPerdidas();

    QTimer& Timer() const { return *FTimer; }
    // Waits until the first run has ended.
    void AguardaPrimeiraExecucao();

private:
    const int FTempoDeExclusaoEmMinutos;
    QMutex FMutexExclusao;
    std::unique_ptr<QTimer> FTimer;
    std::thread FPrimeiraExecucao;
};

// A query's rows as the grids show them.
struct TResultadoConsulta {
    QStringList campos;
    std::vector<QVariantList> linhas;
};

QString SQLComputadoresConectados();
// The computer's name is bound to :COMPUTADOR.
QString SQLDetalheComputador();
QString SQLConexoesBD();

// The queries of the two pages, on an open connection.
TResultadoConsulta ConsultaComputadoresConectados(TSQLConnection& p_Conexao);
TResultadoConsulta ConsultaDetalheComputador(TSQLConnection& p_Conexao,
                                             const QString& p_Computador);
TResultadoConsulta ConsultaConexoesBD(TSQLConnection& p_Conexao);

// The manual clean-up: "EXECUTE PROCEDURE SP_EXCLUI_CON_TEMPO_EXCEDIDO(25);" through the
// script runner; answers its result text.
QString LimpaConexoesPerdidas(TSQLConnection& p_Conexao);

// Ends one attachment of the database. Refuses this program's own attachment, a system
// attachment and any attachment while a backup of p_Exclusao's runs; answers "OK" or the
// reason.
QString FinalizaConexaoBD(TSQLConnection& p_Conexao, qint64 p_IdAnexo,
                          const TExclusaoBackups& p_Exclusao);
