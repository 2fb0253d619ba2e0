#include "update/untArquivoZip.h"

#include "platform/untArquivoSistema.h"

#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace {
struct FechaEntrada {
    void operator()(zip_file_t* p_Entrada) const { zip_fclose(p_Entrada); }
};

// The entry's own name: what follows its last folder, whichever separator the archive used.
QString nomeSemPastas(const char* p_Nome) {
    const QString nome = QString::fromUtf8(p_Nome);
    return nome.mid(qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\')) + 1);
}

bool nomeDeArquivo(const QString& p_Nome) {
    return !p_Nome.isEmpty() && p_Nome != QLatin1String(".") && p_Nome != QLatin1String("..");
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
    FZip = zip_open(ArquivoSistema::Nativo(p_Arquivo).constData(), ZIP_RDONLY, &codigo);
    if (FZip)
        return;
    zip_error_t erro;
    zip_error_init_with_code(&erro, codigo);
    const QString texto = QString::fromUtf8(zip_error_strerror(&erro));
    zip_error_fini(&erro);
    throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo compactado %1: %2")
                                 .arg(p_Arquivo, texto)
                                 .toStdString());
}

TArquivoZip::~TArquivoZip() {
    zip_discard(FZip);
}

int TArquivoZip::Extrai(const QString& p_Mascara, const QString& p_Pasta,
                        const QString& p_NomeDestino) {
    int extraidas = 0;
    const zip_int64_t total = zip_get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        const char* armazenado = zip_get_name(FZip, static_cast<zip_uint64_t>(i), 0);
        const QString nome = armazenado ? nomeSemPastas(armazenado) : QString();
        if (!nomeDeArquivo(nome) || !ArquivoSistema::CorrespondeMascara(nome, p_Mascara))
            continue;
        const QString destino = p_NomeDestino.isEmpty() ? nome : p_NomeDestino;
        extraiEntrada(static_cast<quint64>(i), ArquivoSistema::Junta(p_Pasta, destino));
        ++extraidas;
    }
    return extraidas;
}

void TArquivoZip::extraiEntrada(quint64 p_Indice, const QString& p_Destino) {
    zip_stat_t dados;
    zip_stat_init(&dados);
    zip_stat_index(FZip, p_Indice, 0, &dados);
    const std::unique_ptr<zip_file_t, FechaEntrada> entrada(zip_fopen_index(FZip, p_Indice, 0));
    if (!entrada)
        falhaExtracao(p_Destino, FArquivo, QString::fromUtf8(zip_strerror(FZip)));
    TGravacaoAtomica gravacao(p_Destino);
    if (!gravacao.Aberta())
        falhaExtracao(p_Destino, FArquivo,
                      QStringLiteral("o arquivo de destino não pôde ser criado"));
    std::vector<char> bloco(1 << 20);
    for (;;) {
        const zip_int64_t lido = zip_fread(entrada.get(), bloco.data(), bloco.size());
        if (lido < 0)
            falhaExtracao(p_Destino, FArquivo, QString::fromUtf8(zip_file_strerror(entrada.get())));
        if (lido == 0)
            break;
        if (!gravacao.Escreve(bloco.data(), lido))
            falhaExtracao(p_Destino, FArquivo, QStringLiteral("erro de gravação"));
    }
    const timespec modificacao =
        (dados.valid & ZIP_STAT_MTIME) ? timespec{dados.mtime, 0} : timespec{0, UTIME_NOW};
    if (!gravacao.Conclui(modoDaEntrada(p_Indice), modificacao, true))
        falhaExtracao(p_Destino, FArquivo, QStringLiteral("erro de gravação"));
}

// The permission bits an archive made on Unix records; others get plain read and write.
unsigned TArquivoZip::modoDaEntrada(quint64 p_Indice) {
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (zip_file_get_external_attributes(FZip, p_Indice, 0, &sistema, &atributos) == 0 &&
        sistema == ZIP_OPSYS_UNIX && ((atributos >> 16) & 0777) != 0)
        return (atributos >> 16) & 0777;
    return 0644;
}
