/*
 * Lists, signs and checks one manifest for each folder that holds a version file, over a local
 * tree laid out like the server. Signing gathers the hash and size of the folder's files and the
 * versions its version file announces, signs the manifest's text, and writes signature and
 * manifest beside the files. Checking repeats the same listing and version reading and compares
 * them with what the signed manifest says, returning each difference as text. Errors travel as
 * ErroManifesto, which signing passes to its caller and checking turns into a line for the folder.
 * No state is kept in memory between calls: the previous manifest on disk supplies the next
 * sequence.
 */
#include "engines/update/untAssinaturaPasta.h"

#include "base/app/untRelogio.h"
#include "base/platform/Windows1252.h"
#include "base/platform/untArquivoSistema.h"
#include "base/platform/untIniFile.h"
#include "engines/backup/untConferenciaCopia.h"
#include "engines/update/untArquivoIniServidor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/stat.h>

namespace {
const QString kMascaraVersoes = QStringLiteral("versao_e_modulos_*.ini");
const QString kChaveVersao = QStringLiteral("\u00DAltimaVers\u00E3o");

[[noreturn]] void recusa(const QString& p_Motivo) {
    throw ErroManifesto(p_Motivo.toStdString());
}

// Server paths start with "/", and QDir::filePath returns an absolute name unchanged, so the slash
// is cut before joining: root "/srv" and "/a/b" give "/srv/a/b", and "/" gives the root itself.
QString local(const QString& p_Raiz, const QString& p_Caminho) {
    return QDir(p_Raiz).filePath(p_Caminho.mid(1));
}

// The root is a special case so that a file in it becomes "/x" and not "//x". verificaPasta
// compares these strings with the manifest's paths, so both must be built the same way.
QString caminhoServidor(const QString& p_Pasta, const QString& p_Nome) {
    return p_Pasta == QLatin1String("/") ? u'/' + p_Nome : p_Pasta + u'/' + p_Nome;
}

// The files of one folder the manifest covers, by name.
QStringList arquivosDaPasta(const QString& p_Pasta) {
    QStringList nomes = QDir(p_Pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The manifest cannot hold its own hash, and the signature is made from the finished manifest,
    // so neither can be listed.
    nomes.removeAll(TManifesto::kArquivo);
    nomes.removeAll(TManifesto::kArquivoAssinatura);
    return nomes;
}

// Every section of the version file with a published version, in file order; read as the
// program reads a downloaded copy.
std::vector<TVersaoAnunciada> versoesAnunciadas(const QString& p_Arquivo) {
    // PreparaIniServidor runs on a temporary copy, so the file in the signed folder keeps the
    // bytes that are hashed for the manifest. The copy goes away with pasta at the end of the
    // function.
    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("versoes.ini"));
    if (!pasta.isValid() || !QFile::copy(p_Arquivo, copia))
        recusa(QStringLiteral("o arquivo %1 não pôde ser lido").arg(p_Arquivo));
    try {
        PreparaIniServidor(copia);
    } catch (const std::runtime_error& e) {
        // Turned into ErroManifesto so that callers have one kind of error to catch.
        recusa(QString::fromUtf8(e.what()));
    }
    QFile arquivo(copia);
    if (!arquivo.open(QIODevice::ReadOnly))
        recusa(QStringLiteral("o arquivo %1 não pôde ser lido").arg(p_Arquivo));
    const QByteArray bytes = arquivo.readAll();
    // A UTF-8 byte order mark decides the decoding and is dropped; without it the bytes are taken
    // as Windows-1252.
    const QString texto = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3))
                                                           : Windows1252::decodifica(bytes);
    const TIniFile ini(copia);
    std::vector<TVersaoAnunciada> versoes;
    // The text gives the order of the sections, while ini gives their values. The order matters
    // because mesmasVersoes compares the lists position by position.
    for (const QString& linha : texto.split(u'\n')) {
        const QString l = linha.trimmed();
        if (!l.startsWith(u'[') || !l.endsWith(u']'))
            continue;
        // Drops the two brackets: "[ABC]" has five characters, so three are taken from position 1.
        const QString secao = l.mid(1, l.size() - 2);
        const QString versao = ini.ReadString(secao, kChaveVersao, QString()).trimmed();
        if (!versao.isEmpty())
            versoes.push_back({secao, versao});
    }
    return versoes;
}

// With several matches the first by name wins; with none, value(0) gives an empty string, which
// PastasDeLinha uses to skip the folder.
QString arquivoVersoes(const QString& p_PastaLocal) {
    return QDir(p_PastaLocal)
        .entryList({kMascaraVersoes}, QDir::Files | QDir::CaseSensitive, QDir::Name)
        .value(0);
}

// A missing, unreadable or empty file all give empty bytes, so callers cannot tell them apart.
QByteArray le(const QString& p_Arquivo) {
    QFile arquivo(p_Arquivo);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

void gravaInteiro(const QString& p_Arquivo, const QByteArray& p_Conteudo) {
    TGravacaoAtomica gravacao(p_Arquivo);
    if (!gravacao.Aberta() || !gravacao.Escreve(p_Conteudo.constData(), p_Conteudo.size()) ||
        !gravacao.Conclui(0644, timespec{0, UTIME_NOW}, true))
        recusa(QStringLiteral("o arquivo %1 não pôde ser gravado").arg(p_Arquivo));
}

// With the clock at 1000 and a previous sequence of 1005 the result is 1006; with a previous 900
// it is 1000. A clock set back therefore does not lower the sequence while the previous manifest
// can be read.
qint64 sequenciaSeguinte(const QString& p_PastaLocal) {
    qint64 sequencia = Relogio::agora().toSecsSinceEpoch();
    try {
        const QByteArray anterior = le(QDir(p_PastaLocal).filePath(TManifesto::kArquivo));
        if (!anterior.isEmpty())
            sequencia = std::max(sequencia, TManifesto::Le(anterior).Sequencia + 1);
    } catch (const ErroManifesto&) {
        // A previous manifest that does not read is replaced; the clock still only grows.
    }
    return sequencia;
}

// The four-iterator form of std::equal also compares lengths, so an extra or missing section
// counts as a difference.
bool mesmasVersoes(const std::vector<TVersaoAnunciada>& a, const std::vector<TVersaoAnunciada>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.Secao == y.Secao && x.Versao == y.Versao;
    });
}

QStringList verificaPasta(const QString& p_Raiz, const QString& p_Pasta,
                          const QList<TChavePublica>& p_Chaves) {
    const QString pastaLocal = local(p_Raiz, p_Pasta);
    const QString nomeManifesto = caminhoServidor(p_Pasta, TManifesto::kArquivo);
    TManifesto manifesto;
    try {
        manifesto = Assinatura::Confere(
            le(QDir(pastaLocal).filePath(TManifesto::kArquivo)),
            le(QDir(pastaLocal).filePath(TManifesto::kArquivoAssinatura)), p_Chaves);
    } catch (const ErroManifesto& e) {
        // Without a proven manifest there is nothing to compare the files with, so this single
        // line is the folder's whole result.
        return {nomeManifesto + QStringLiteral(": ") + QString::fromUtf8(e.what())};
    }
    QStringList falhas;
    QSet<QString> listados;
    for (const TEntradaManifesto& e : manifesto.Arquivos) {
        // Remembered even when the file is missing or changed, so that the second pass reports
        // just the files the manifest does not name.
        listados.insert(e.Caminho);
        const QString arquivo = local(p_Raiz, e.Caminho);
        const QString diferenca = QFileInfo(arquivo).isFile()
                                      ? DiferencaDoManifesto(e, arquivo)
                                      : QStringLiteral("o arquivo não existe");
        if (!diferenca.isEmpty())
            falhas << e.Caminho + QStringLiteral(": ") + diferenca;
    }
    for (const QString& nome : arquivosDaPasta(pastaLocal))
        if (!listados.contains(caminhoServidor(p_Pasta, nome)))
            falhas << caminhoServidor(p_Pasta, nome) + QStringLiteral(": o manifesto não lista o "
                                                                      "arquivo");
    const QString versoes = QDir(pastaLocal).filePath(arquivoVersoes(pastaLocal));
    try {
        if (!mesmasVersoes(versoesAnunciadas(versoes), manifesto.Versoes))
            falhas << nomeManifesto + QStringLiteral(": as versões anunciadas diferem das do "
                                                     "arquivo de versões");
    } catch (const ErroManifesto& e) {
        falhas << nomeManifesto + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    return falhas;
}
} // namespace

namespace AssinaturaPasta {
QStringList PastasDeLinha(const QString& p_Raiz) {
    QStringList pastas;
    // An absolute root keeps the relative paths below right whatever form p_Raiz has.
    const QDir raiz(QDir(p_Raiz).absolutePath());
    // The iterator yields what is under the root but not the root, which may itself hold a version
    // file.
    QStringList locais{raiz.path()};
    QDirIterator i(raiz.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                   QDirIterator::Subdirectories);
    while (i.hasNext())
        locais << i.next();
    for (const QString& pasta : locais)
        if (!arquivoVersoes(pasta).isEmpty()) {
            const QString relativo = raiz.relativeFilePath(pasta);
            pastas << (relativo == QLatin1String(".") ? QStringLiteral("/") : u'/' + relativo);
        }
    // Directory iteration has no promised order; sorting makes signing and reports follow the same
    // one each time.
    pastas.sort();
    return pastas;
}

TManifesto MontaManifesto(const QString& p_Raiz, const QString& p_Pasta, qint64 p_Sequencia) {
    const QString pastaLocal = local(p_Raiz, p_Pasta);
    TManifesto m;
    m.Sequencia = p_Sequencia;
    m.Assinado = Relogio::agora().toUTC();
    m.Versoes = versoesAnunciadas(QDir(pastaLocal).filePath(arquivoVersoes(pastaLocal)));
    for (const QString& nome : arquivosDaPasta(pastaLocal)) {
        const QString arquivo = QDir(pastaLocal).filePath(nome);
        // The hash arrives as hex text and is stored as raw bytes. An empty result means the file
        // could not be hashed, and the whole manifest is refused rather than made without it.
        const QByteArray sha256 = QByteArray::fromHex(Sha256Arquivo(arquivo, false));
        if (sha256.isEmpty())
            recusa(QStringLiteral("o arquivo %1 não pôde ser lido").arg(arquivo));
        m.Arquivos.push_back({caminhoServidor(p_Pasta, nome), QFileInfo(arquivo).size(), sha256});
    }
    return m;
}

QStringList Assina(const QString& p_Raiz, const QByteArray& p_ChavePrivada,
                   std::optional<qint64> p_Sequencia) {
    const QStringList pastas = PastasDeLinha(p_Raiz);
    if (pastas.isEmpty())
        recusa(QStringLiteral("nenhuma pasta em %1 tem um arquivo de versões (%2)")
                   .arg(p_Raiz, kMascaraVersoes));
    // Folders are signed one after the other, so an error in one leaves those before it already
    // signed. A given p_Sequencia is used for all of them.
    for (const QString& pasta : pastas) {
        const QString pastaLocal = local(p_Raiz, pasta);
        const QByteArray texto =
            MontaManifesto(p_Raiz, pasta, p_Sequencia.value_or(sequenciaSeguinte(pastaLocal)))
                .Texto();
        // The signature covers exactly the bytes in texto, so the same variable must be written to
        // disk below; building the text again would take a new moment.
        const QByteArray assinatura = Assinatura::Assina(p_ChavePrivada, texto);
        // The signature goes first: a manifest beside an older signature is refused, never
        // taken.
        gravaInteiro(QDir(pastaLocal).filePath(TManifesto::kArquivoAssinatura), assinatura);
        gravaInteiro(QDir(pastaLocal).filePath(TManifesto::kArquivo), texto);
    }
    return pastas;
}

QStringList Verifica(const QString& p_Raiz, const QList<TChavePublica>& p_Chaves) {
    const QStringList pastas = PastasDeLinha(p_Raiz);
    // Finding no folder is itself a fault; an empty answer would read as "everything is as
    // signed".
    if (pastas.isEmpty())
        return {QStringLiteral("nenhuma pasta em %1 tem um arquivo de versões (%2)")
                    .arg(p_Raiz, kMascaraVersoes)};
    QStringList falhas;
    for (const QString& pasta : pastas)
        falhas << verificaPasta(p_Raiz, pasta, p_Chaves);
    return falhas;
}
} // namespace AssinaturaPasta
