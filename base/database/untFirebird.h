#pragma once

#include "base/database/untConexao.h"

#include <QString>

// Configures every database connection from the suite's own connection files.
class TFirebird {
public:
    static bool CriaConexao(TSQLConnection& p_SQLConnection, const QString& p_ServerCharSet,
                            bool p_BancoUsuario, const QString& p_PastaAplicacao,
                            bool p_MostraNotificaoErro);
    // CriaConexao's configuration alone: the connection is left closed.
    static void PreparaConexao(TSQLConnection& p_SQLConnection, const QString& p_ServerCharSet,
                               bool p_BancoUsuario, const QString& p_PastaAplicacao);
    static bool ConectaBanco(TSQLConnection& p_SQLCon, bool p_MostraNotificaoErro);
    static bool DesconectaBanco(TSQLConnection& p_SQLCon);

    // The database text of the last configuration; empty or "CARREGAR" reads the files again.
    static QString CaminhoBancoAtual();
    static void SetCaminhoBancoAtual(const QString& p_Caminho);

    // The database text read from the connection files of the folder (with trailing separator).
    // Shows a message and ends the process when there is no connection file, or when the file
    // cannot be read or lacks the section or a value the database text needs.
    static QString LeCaminhoBanco(const QString& p_Pasta);
    // The user database beside the main one: an alias has "MIRAX" replaced by "USUARIO", a
    // path keeps its folder and gets "USUARIO.FDB".
    static QString CaminhoBancoUsuario(const QString& p_CaminhoPrincipal);
    // Fills the connection's settings and its parameter list ("Database=" is entry 6).
    static void ConfiguraConexao(TSQLConnection& p_SQLConnection, const QString& p_Banco,
                                 const QString& p_ServerCharSet);
};
