// The maker's signing tool for the update server's files: a key pair, the signed manifests of a
// folder laid out as the server's root, and their verification.

#include "engines/update/untAssinaturaPasta.h"
#include "engines/update/untManifesto.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const char* const kUso =
    "Uso:\n"
    "  mirax-assinatura gera-chaves CHAVE_PRIVADA\n"
    "      grava uma chave privada nova (modo 600; um arquivo existente é recusado) e escreve a\n"
    "      chave pública, para ChavePublicaAtualizacaoN da configuração de implantação\n"
    "  mirax-assinatura assina PASTA CHAVE_PRIVADA [SEQUENCIA]\n"
    "      assina cada pasta de linha de PASTA (a raiz do servidor de atualizações)\n"
    "  mirax-assinatura verifica PASTA CHAVE_PUBLICA [CHAVE_PUBLICA...]\n"
    "      confere as assinaturas e os arquivos de PASTA\n";

// Converts to the locale's encoding, so accented text reads correctly on the terminal.
void escreve(FILE* p_Saida, const QString& p_Texto) {
    std::fputs(p_Texto.toLocal8Bit().constData(), p_Saida);
}

// Exit code 2 means a wrong command line; a failed operation exits with 1.
int uso() {
    std::fputs(kUso, stderr);
    return 2;
}

// The private key goes only to the file. The public key goes alone to stdout and the explanations
// to stderr, so redirecting stdout captures just the key.
int geraChaves(const QString& p_Arquivo) {
    const Assinatura::TParChaves par = Assinatura::GeraChaves();
    const QByteArray texto = par.Privada.toBase64() + '\n';
    // O_EXCL makes an existing file an error, so a key already in use can't be overwritten. The
    // mode is given at creation, leaving no moment when others could read the file.
    const int fd = ::open(QFile::encodeName(p_Arquivo).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        escreve(stderr, QStringLiteral("A chave privada não pôde ser criada em %1: %2\n")
                            .arg(p_Arquivo, QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    // A short write counts as a failure, and fsync puts the key on disk before its public half is
    // announced.
    const bool gravou =
        ::write(fd, texto.constData(), static_cast<size_t>(texto.size())) == texto.size() &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!gravou) {
        // This call created the file, so removing it loses nothing; left in place, it would make
        // O_EXCL refuse the next attempt.
        QFile::remove(p_Arquivo);
        escreve(stderr,
                QStringLiteral("A chave privada não pôde ser gravada em %1.\n").arg(p_Arquivo));
        return 1;
    }
    escreve(stderr,
            QStringLiteral("Chave privada em %1: guarde-a fora do servidor.\nChave "
                           "pública (id %2):\n")
                .arg(p_Arquivo, QString::fromLatin1(Assinatura::IdChave(par.Publica).toHex())));
    escreve(stdout, QString::fromLatin1(par.Publica.toBase64()) + u'\n');
    return 0;
}

QByteArray chavePrivada(const QString& p_Arquivo) {
    QFile arquivo(p_Arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroManifesto(
            QStringLiteral("a chave privada %1 não pôde ser lida").arg(p_Arquivo).toStdString());
    // geraChaves() ends the file with a newline, which strict decoding would reject, hence the
    // trimming.
    const auto chave = QByteArray::fromBase64Encoding(arquivo.readAll().trimmed(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    // The key must be exactly 32 bytes, which is 44 characters in base64.
    if (!chave || chave.decoded.size() != 32)
        throw ErroManifesto(QStringLiteral("%1 não é uma chave privada desta ferramenta")
                                .arg(p_Arquivo)
                                .toStdString());
    return chave.decoded;
}

// Expects two or three arguments, as main() ensures. Without the third, sequencia stays empty and
// AssinaturaPasta::Assina receives no number.
int assina(const QStringList& p_Argumentos) {
    std::optional<qint64> sequencia;
    if (p_Argumentos.size() == 3) {
        bool ok = false;
        sequencia = p_Argumentos[2].toLongLong(&ok);
        // "0" and "15" are accepted; "-1" and "abc" show the usage text before anything is signed.
        if (!ok || *sequencia < 0)
            return uso();
    }
    const QStringList pastas =
        AssinaturaPasta::Assina(p_Argumentos[0], chavePrivada(p_Argumentos[1]), sequencia);
    for (const QString& pasta : pastas)
        escreve(stdout, QStringLiteral("Assinada: %1\n").arg(pasta));
    return 0;
}

int verifica(const QStringList& p_Argumentos) {
    QList<TChavePublica> chaves;
    // Argument 0 is the folder, so keys start at 1 and are named by position: the first is "1",
    // the second "2".
    for (qsizetype i = 1; i < p_Argumentos.size(); ++i)
        chaves << TChavePublica::DeTexto(QStringLiteral("%1").arg(i), p_Argumentos[i]);
    const QStringList falhas = AssinaturaPasta::Verifica(p_Argumentos[0], chaves);
    // Every failure is printed before the exit code 1, so one run shows them all.
    for (const QString& falha : falhas)
        escreve(stderr, falha + u'\n');
    if (!falhas.isEmpty())
        return 1;
    escreve(stdout,
            QStringLiteral("Assinaturas e arquivos conferem: %1\n")
                .arg(AssinaturaPasta::PastasDeLinha(p_Argumentos[0]).join(QStringLiteral(", "))));
    return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication aplicacao(argc, argv);
    // value() and mid() accept positions past the end: without arguments the command is empty and
    // the list has no items, which leads to uso().
    const QString comando = QCoreApplication::arguments().value(1);
    const QStringList argumentos = QCoreApplication::arguments().mid(2);
    try {
        if (comando == QLatin1String("gera-chaves") && argumentos.size() == 1)
            return geraChaves(argumentos[0]);
        // The argument counts are checked here because the called functions index the list
        // directly.
        if (comando == QLatin1String("assina") &&
            (argumentos.size() == 2 || argumentos.size() == 3))
            return assina(argumentos);
        if (comando == QLatin1String("verifica") && argumentos.size() >= 2)
            return verifica(argumentos);
    } catch (const ErroManifesto& e) {
        escreve(stderr, QStringLiteral("Falha: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    return uso();
}
