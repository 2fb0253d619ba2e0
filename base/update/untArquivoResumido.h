#pragma once

#include "base/database/untFbCliente.h"
#include "base/platform/untArquivoSistema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>

// Archives go between a file and a BLOB in segments, never held whole; the SHA-256 is taken
// over exactly the bytes that passed, so the hash recorded is the hash of what was stored.

// A file read into a BLOB parameter.
class TLeituraResumida {
public:
    // Raises std::runtime_error when the file cannot be opened.
    explicit TLeituraResumida(const QString& p_Arquivo);
    TLeituraResumida(const TLeituraResumida&) = delete;
    TLeituraResumida& operator=(const TLeituraResumida&) = delete;

    // The parameter's source; it refers to this object, which must outlive the statement.
    fb::FonteBlob Fonte();
    // The hex SHA-256 of the file once the source has handed all of it over; raises when the
    // file did not read back whole (shortened or changed size while it was read).
    QString Sha256() const;

private:
    qint64 le(char* p_Buffer, qint64 p_Maximo);

    QFile FArquivo;
    qint64 FTamanho = 0;
    qint64 FLidos = 0;
    QCryptographicHash FResumo{QCryptographicHash::Sha256};
};

// A BLOB field written into a file, whole or not at all.
class TGravacaoResumida {
public:
    explicit TGravacaoResumida(const QString& p_Destino);
    TGravacaoResumida(const TGravacaoResumida&) = delete;
    TGravacaoResumida& operator=(const TGravacaoResumida&) = delete;

    bool Aberta() const { return FGravacao.Aberta(); }
    // The field's destination; raises std::runtime_error when the file cannot be written.
    fb::DestinoBlob Destino();
    // Flushes the file and puts it under its name (mode 0644, replacing what is there).
    bool Conclui();
    QString Sha256() const;

private:
    QString FDestino;
    TGravacaoAtomica FGravacao;
    QCryptographicHash FResumo{QCryptographicHash::Sha256};
};
