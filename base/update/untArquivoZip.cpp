/*
 * Extracts entries chosen by mask from a zip archive, or reads them all through as a test, using
 * the libzip functions reached through Zip(). The constructor opens the archive and derives from
 * its size a limit on unpacked bytes; Extrai picks entries and extraiEntrada writes each one,
 * charging it to a total shared by the whole object. Failures raise std::runtime_error, so files
 * from entries extracted earlier stay in place when a later one fails.
 */
#include "base/update/untArquivoZip.h"

#include "base/platform/untArquivoSistema.h"
#include "base/update/untLibZip.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace {
// Executables shrink to a third or so and zero-filled padding much further, but not a
// hundredfold over megabytes: past that an archive is a zip bomb, not a module. Small archives
// may still unpack 16 MiB, and none more than 4 GiB, the most a Windows executable can be.
constexpr quint64 kRazaoMaxima = 100;
constexpr quint64 kMinimoDescompactado = quint64(16) << 20;
constexpr quint64 kMaximoDescompactado = quint64(4) << 30;

// Lets unique_ptr close the entry on each way out, including the exceptions falhaExtracao raises.
struct FechaEntrada {
    void operator()(zip_file_t* p_Entrada) const { Zip().fclose(p_Entrada); }
};

// The entry's own name: what follows its last folder, whichever separator the archive used.
QString nomeSemPastas(const char* p_Nome) {
    const QString nome = QString::fromUtf8(p_Nome);
    // In "a/b\c.dll" the last separators are at 1 and 3, so the name starts at 4: "c.dll". With no
    // separator both searches give -1 and the whole name stays; "pasta/" gives an empty name.
    return nome.mid(qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\')) + 1);
}

bool nomeDeArquivo(const QString& p_Nome) {
    // Folder entries end in a separator and arrive here empty; "." and ".." would name the target
    // folder or its parent instead of a file in it.
    return !p_Nome.isEmpty() && p_Nome != QLatin1String(".") && p_Nome != QLatin1String("..");
}

quint64 limiteDescompactado(quint64 p_TamanhoArquivo) {
    // A 1 MiB archive may unpack 100 MiB; one of 100 KiB is raised from about 10 MB to 16 MiB, and
    // one of 50 MiB is cut from 5000 MiB to 4 GiB.
    return std::clamp(kRazaoMaxima * p_TamanhoArquivo, kMinimoDescompactado, kMaximoDescompactado);
}

// Read from the kernel, since umask() can only be asked by changing it under the other threads;
// owner-only when it cannot be read.
mode_t umaskDoProcesso() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& linha : status.readAll().split('\n'))
            if (linha.startsWith("Umask:")) {
                bool ok = false;
                // The mask is printed in octal: "Umask:" followed by 0022 is read in base 8 as
                // 022, not as decimal 22.
                const uint mascara = linha.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mascara & 0777);
            }
    return 077;
}

[[noreturn]] void falhaExtracao(const QString& p_Destino, const QString& p_Arquivo,
                                const QString& p_Motivo) {
    throw std::runtime_error(QStringLiteral("Falha ao extrair %1 de %2: %3")
                                 .arg(p_Destino, p_Arquivo, p_Motivo)
                                 .toStdString());
}
} // namespace

TArquivoZip::TArquivoZip(const QString& p_Arquivo) : FArquivo(p_Arquivo) {
    int codigo = 0;
    FZip = Zip().open(ArquivoSistema::Nativo(p_Arquivo).constData(), ZIP_RDONLY, &codigo);
    if (FZip) {
        FLimite = limiteDescompactado(static_cast<quint64>(QFileInfo(p_Arquivo).size()));
        return;
    }
    zip_error_t erro;
    // The error text belongs to erro, so it is copied into a QString before error_fini releases
    // it.
    Zip().error_init_with_code(&erro, codigo);
    const QString texto = QString::fromUtf8(Zip().error_strerror(&erro));
    Zip().error_fini(&erro);
    throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo compactado %1: %2")
                                 .arg(p_Arquivo, texto)
                                 .toStdString());
}

TArquivoZip::~TArquivoZip() {
    // Closes the archive without writing anything back to it.
    Zip().discard(FZip);
}

int TArquivoZip::Extrai(const QString& p_Mascara, const QString& p_Pasta,
                        const QString& p_NomeDestino) {
    int extraidas = 0;
    const zip_int64_t total = Zip().get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        const char* armazenado = Zip().get_name(FZip, static_cast<zip_uint64_t>(i), 0);
        // An entry whose name cannot be read gets an empty one, which nomeDeArquivo then refuses.
        const QString nome = armazenado ? nomeSemPastas(armazenado) : QString();
        if (!nomeDeArquivo(nome) || !ArquivoSistema::CorrespondeMascara(nome, p_Mascara))
            continue;
        // With p_NomeDestino given, each match is written to the same path, so a mask that fits
        // several entries leaves the last one there, while the count includes them all.
        const QString destino = p_NomeDestino.isEmpty() ? nome : p_NomeDestino;
        extraiEntrada(static_cast<quint64>(i), ArquivoSistema::Junta(p_Pasta, destino));
        ++extraidas;
    }
    return extraidas;
}

void TArquivoZip::Verifica() {
    const zip_int64_t total = Zip().get_num_entries(FZip, 0);
    // One MiB, on the heap to spare the thread's stack.
    std::vector<char> bloco(1 << 20);
    for (zip_int64_t i = 0; i < total; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        const char* armazenado = Zip().get_name(FZip, indice, 0);
        const QString nome = armazenado ? QString::fromUtf8(armazenado) : QString::number(i);
        const std::unique_ptr<zip_file_t, FechaEntrada> entrada(Zip().fopen_index(FZip, indice, 0));
        if (!entrada)
            falhaExtracao(nome, FArquivo, QString::fromUtf8(Zip().strerror(FZip)));
        // The data is thrown away: reading to the end makes libzip unpack it all and compare its
        // checksum, and a mismatch comes back as a negative count. These bytes are not charged to
        // FDescompactados.
        for (;;) {
            const zip_int64_t lido = Zip().fread(entrada.get(), bloco.data(), bloco.size());
            if (lido < 0)
                falhaExtracao(nome, FArquivo,
                              QString::fromUtf8(Zip().file_strerror(entrada.get())));
            if (lido == 0)
                break;
        }
    }
}

void TArquivoZip::extraiEntrada(quint64 p_Indice, const QString& p_Destino) {
    // Comes first because it raises for links and special files, before a destination is opened.
    const unsigned modo = modoDaEntrada(p_Indice, p_Destino);
    zip_stat_t dados;
    // Clears the valid mask, so if stat_index fails the modification time below falls back to the
    // current time.
    Zip().stat_init(&dados);
    Zip().stat_index(FZip, p_Indice, 0, &dados);
    const std::unique_ptr<zip_file_t, FechaEntrada> entrada(Zip().fopen_index(FZip, p_Indice, 0));
    if (!entrada)
        falhaExtracao(p_Destino, FArquivo, QString::fromUtf8(Zip().strerror(FZip)));
    TGravacaoAtomica gravacao(p_Destino);
    if (!gravacao.Aberta())
        falhaExtracao(p_Destino, FArquivo,
                      QStringLiteral("o arquivo de destino não pôde ser criado"));
    std::vector<char> bloco(1 << 20);
    for (;;) {
        const zip_int64_t lido = Zip().fread(entrada.get(), bloco.data(), bloco.size());
        if (lido < 0)
            falhaExtracao(p_Destino, FArquivo,
                          QString::fromUtf8(Zip().file_strerror(entrada.get())));
        if (lido == 0)
            break;
        // Counts bytes really unpacked, not the size the archive declares, and is not reset
        // between entries, so many small entries meet the same limit as one large one. The check
        // precedes the write, so the block that crosses the limit is not written.
        FDescompactados += static_cast<quint64>(lido);
        if (FDescompactados > FLimite)
            falhaExtracao(p_Destino, FArquivo,
                          QStringLiteral("o conteúdo passa de %1 bytes, o limite para este arquivo "
                                         "compactado")
                              .arg(FLimite));
        if (!gravacao.Escreve(bloco.data(), lido))
            falhaExtracao(p_Destino, FArquivo, QStringLiteral("erro de gravação"));
    }
    // ZIP_STAT_MTIME tells whether the archive's time was filled in.
    const timespec modificacao =
        (dados.valid & ZIP_STAT_MTIME) ? timespec{dados.mtime, 0} : timespec{0, UTIME_NOW};
    if (!gravacao.Conclui(modo, modificacao, true))
        falhaExtracao(p_Destino, FArquivo, QStringLiteral("erro de gravação"));
}

// Modules come out as plain files that only their owner may change: the archive decides only
// whether they are executable. The file type is known only from archives made on Unix.
unsigned TArquivoZip::modoDaEntrada(quint64 p_Indice, const QString& p_Destino) {
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    const bool deUnix =
        Zip().file_get_external_attributes(FZip, p_Indice, 0, &sistema, &atributos) == 0 &&
        sistema == ZIP_OPSYS_UNIX;
    // Unix archives keep st_mode in the upper 16 bits: 0x81ED0000 gives 0100755, a regular file
    // with mode 0755. For other systems zero stands for no known type and no execute bit.
    const mode_t armazenado = deUnix ? static_cast<mode_t>(atributos >> 16) : 0;
    const mode_t tipo = armazenado & S_IFMT;
    if (tipo == S_IFLNK)
        falhaExtracao(p_Destino, FArquivo, QStringLiteral("a entrada é um link simbólico"));
    // A type of zero passes, since archives not made on Unix carry none.
    if (tipo != 0 && tipo != S_IFREG)
        falhaExtracao(p_Destino, FArquivo, QStringLiteral("a entrada não é um arquivo comum"));
    // One execute bit, whoever it is for, selects 0755. Under a umask of 027 that becomes 0750,
    // and 0644 becomes 0640.
    return ((armazenado & 0111) ? 0755u : 0644u) & ~umaskDoProcesso();
}
