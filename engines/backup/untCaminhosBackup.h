#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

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

// A folder the suite names (a share, a drive or a local path) together with its local form,
// mapped once where a run starts: the name is what a peer or the user sees, the local form is
// what the file operations use.
class TPastaMapeada {
public:
    TPastaMapeada() = default;
    // Through the deployment setting MapeamentoCaminhos.
    static TPastaMapeada Mapeia(const QString& p_Nome);

    const QString& Nome() const { return FNome; }
    // Empty when no mounted folder covers a share or drive.
    const QString& LocalOuVazio() const { return FLocal; }
    // The local form; raises with the text that names the setting when nothing is mounted for
    // the name.
    const QString& Local() const;
    // p_Relativo ("/"-separated) below the local form; raises as Local.
    QString Local(const QString& p_Relativo) const;

private:
    QString FNome;
    QString FLocal;
};

// The two folders of a run: the destination and the suite folder on the server.
struct TPastasBackup {
    TPastaMapeada Destino;
    TPastaMapeada PastaServidor;
    // Masks of the names under which earlier backups of the database lie in the destination
    // besides the weekday files: the newest of them all is the size to make room for when the
    // history knows none.
    QStringList OutrosBackupsNoDestino;

    static TPastasBackup Mapeia(const QString& p_Destino, const QString& p_PastaServidor) {
        return {TPastaMapeada::Mapeia(p_Destino), TPastaMapeada::Mapeia(p_PastaServidor), {}};
    }
};
