#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// A file read whole through one descriptor, so that what was checked is what was read. Opening
// never blocks (a FIFO or a device is refused, not waited on) and every refusal says why, in
// the words shown to the user.
struct TArquivoLido {
    bool Existe = false; // false only when nothing at all is at the path
    QString Erro;        // why it could not be read; empty when it was
    QByteArray Conteudo;
    uid_t Dono = 0;
    mode_t Permissoes = 0;

    bool Lido() const { return Existe && Erro.isEmpty(); }
};

enum class LinkSimbolico { Segue, Recusa };

TArquivoLido LeArquivoRegular(const QString& p_Caminho,
                              LinkSimbolico p_Link = LinkSimbolico::Segue);

// The words for a system error that has none of its own: "erro 5 do sistema (...)".
QString MotivoErroSistema(int p_Erro);
// Why what fstat described is not a regular file, worded to follow its name ("é uma pasta").
QString MotivoNaoRegular(mode_t p_Modo);
