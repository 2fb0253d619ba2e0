#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

// Module files as the maker publishes them: Windows executables with a version resource,
// built by the mingw-w64 tools, and zip archives of them.
class ArquivosModuloTeste {
public:
    ArquivosModuloTeste();

    // A PE executable whose file version is p_Versao ("2.1.0.8"); raises std::runtime_error
    // when the tools fail.
    QByteArray executavel(const QString& p_Versao);
    // A zip archive of the entries (name, contents), deflated, or stored when p_Armazenado.
    static QByteArray zip(const std::vector<std::pair<QString, QByteArray>>& p_Entradas,
                          bool p_Armazenado = false);
    // A stored zip archive p_Zip of the file p_Arquivo under the entry p_Entrada, written from
    // the file on disk so that an archive of hundreds of megabytes is never held in memory.
    static void zipDeArquivo(const QString& p_Zip, const QString& p_Entrada,
                             const QString& p_Arquivo);
    // The archive with one byte of the first entry's data changed: its CRC no longer matches.
    static QByteArray corrompeDados(QByteArray p_Zip);

private:
    QTemporaryDir FPasta;
    int FSequencia = 0;
};
