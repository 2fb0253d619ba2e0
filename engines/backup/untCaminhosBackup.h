#pragma once

#include <QDate>
#include <QString>

// The names a full backup is written and copied under: weekday rotation, the file's base
// name by product line, and the two forms of its path (as the server writes it and as this
// terminal reaches it).

// "_SEG.FBK" for a Monday through "_DOM.FBK" for a Sunday.
QString SufixoDiaSemana(const QDate& p_Data);

// Host and database path of a connection's "Database=" entry ("Database=host:path"): the
// text before the first ":" and the text after it, trimmed, at most 200 characters.
struct TBancoServidor {
    QString Host;
    QString Caminho;
};
TBancoServidor SeparaLinhaDatabase(const QString& p_LinhaDatabase);

// Base name of the backup file: "USUARIO" for the user database; for the main database by
// product line ("PRYNE2", "MIRAX", "ZUQA"; TABRIM: the database file's name without folder
// and extension).
QString NomeBaseBackup(const QString& p_Sistema, const QString& p_Banco,
                       const QString& p_CaminhoBanco);

// Where the suite folder is and how the server names its paths.
struct TServidorBackup {
    QString PastaServidor;  // the suite folder as this terminal reaches it
    QString Servidor;       // "LOCALHOST" when this machine is the server
    QString TipoServidor;   // "W" or "L"
    QString UnidPastaLinux; // Linux: root folder above the suite folder; Windows: drive or empty
    QString BarraPasta;
};

struct TCaminhosBackup {
    QString ArquivoBackup; // the file as the server names it
    QString CaminhoRede;   // the same file as this terminal reaches it
};
TCaminhosBackup MontaCaminhosBackup(const TServidorBackup& p_Servidor,
                                    const QString& p_NomeArquivo);
