#pragma once

#include "base/database/untConexao.h"

#include <QDateTime>

// The long-lived connection to the suite's main database, and two small services on it.
class TDMLocal_Server {
public:
    TDMLocal_Server();
    ~TDMLocal_Server();
    TDMLocal_Server(const TDMLocal_Server&) = delete;
    TDMLocal_Server& operator=(const TDMLocal_Server&) = delete;

    // The one instance the program created; null before its creation.
    static TDMLocal_Server* Instancia();

    // Configures the connection from the suite's files and tests it: false, the user told, when
    // it cannot be opened.
    bool CriaConexaoComBanco_ServerLocal(const QString& p_ServerCharset);
    // The two halves, for what must know the database before anything attaches to it.
    void ConfiguraConexao_ServerLocal(const QString& p_ServerCharset);
    bool TestaConexao_ServerLocal();
    QDateTime RetornaData_HoraServidor();
    qint64 RetornaValorGenerator(const QString& p_NomeGenerator, int p_Incremento);

    TSQLConnection SQLCon_Local_Server;
    TSQLQuery SQLDSConsulta_Data_Hora;
    TSQLQuery SQLDSGenerator;
};

class TDMLocal_Server_Usuario {
public:
    TDMLocal_Server_Usuario();
    ~TDMLocal_Server_Usuario();
    TDMLocal_Server_Usuario(const TDMLocal_Server_Usuario&) = delete;
    TDMLocal_Server_Usuario& operator=(const TDMLocal_Server_Usuario&) = delete;

    static TDMLocal_Server_Usuario* Instancia();

    bool CriaConexaoComBanco_ServerLocal_Usuario(const QString& p_ServerCharset);

    TSQLConnection SQLCon_Local_Server_Usuario;
};
