#pragma once

#include <QString>
#include <ctime>
#include <sys/types.h>

// The file system calls the file routines rely on, with the behaviour the suite expects of
// Windows (CopyFile, MoveFile, wildcard masks). Every file written here is either complete or
// absent: the data goes to a temporary file in the target folder, is flushed to disk and only
// then takes the target's name.

// A file written under a temporary name in its target's folder and put in place only by
// Conclui; destroying it unconcluded removes the temporary file.
class TGravacaoAtomica {
public:
    explicit TGravacaoAtomica(const QString& p_Destino);
    ~TGravacaoAtomica();
    TGravacaoAtomica(const TGravacaoAtomica&) = delete;
    TGravacaoAtomica& operator=(const TGravacaoAtomica&) = delete;

    bool Aberta() const { return FDescritor >= 0; }
    bool Escreve(const char* p_Dados, qint64 p_Tamanho);
    // Writes the rest of the open file p_Fonte: inside the kernel where the file systems allow
    // it, else block by block.
    bool CopiaDe(int p_Fonte);
    // Gives the file its permission bits and modification time, flushes it and puts it under
    // the target's name. Without p_Substituir it fails when the target exists.
    bool Conclui(mode_t p_Modo, const timespec& p_Modificacao, bool p_Substituir);

private:
    void descarta();

    QByteArray FDestino;
    QByteArray FTemporario;
    int FDescritor = -1;
};

namespace ArquivoSistema {
// The file name in the local encoding, for the system calls.
QByteArray Nativo(const QString& p_Caminho);

// Folder and name joined by one "/".
QString Junta(const QString& p_Pasta, const QString& p_Nome);

// A Windows wildcard mask against a file name: "*" any run of characters, "?" one, case
// ignored; a mask ending in ".*" also takes names without an extension ("*.*" takes all).
bool CorrespondeMascara(const QString& p_Nome, const QString& p_Mascara);

// CopyFile: the target gets the source's contents, permission bits and modification time.
// False when the source is not a readable regular file, when p_Substituir is off and the
// target exists, or when anything fails on the way (the old target is then left untouched).
bool CopiaArquivo(const QString& p_Origem, const QString& p_Destino, bool p_Substituir);

// MoveFile: renames a file or folder, never over an existing target; a file on another file
// system is copied and its source removed.
bool MoveArquivo(const QString& p_Origem, const QString& p_Destino);

// Puts p_Origem under the name p_Destino; without p_Substituir it fails when the target exists.
bool Renomeia(const QString& p_Origem, const QString& p_Destino, bool p_Substituir);
} // namespace ArquivoSistema
