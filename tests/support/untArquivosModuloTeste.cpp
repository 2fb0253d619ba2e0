#include "tests/support/untArquivosModuloTeste.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>
#include <zip.h>

namespace {
void roda(const QString& p_Programa, const QStringList& p_Argumentos) {
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(p_Programa, p_Argumentos);
    // A program that cannot start also makes waitForFinished() return false; its output is then
    // empty and errorString() carries the reason. The merged channels bring the tools' stderr into
    // readAll().
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        throw std::runtime_error((p_Programa + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(processo.readAll()) +
                                  processo.errorString())
                                     .toStdString());
}

void escreve(const QString& p_Caminho, const QByteArray& p_Conteudo) {
    QFile f(p_Caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(p_Conteudo) != p_Conteudo.size())
        throw std::runtime_error("Não foi possível gravar " + p_Caminho.toStdString());
}

QByteArray le(const QString& p_Caminho) {
    QFile f(p_Caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Não foi possível ler " + p_Caminho.toStdString());
    return f.readAll();
}
} // namespace

ArquivosModuloTeste::ArquivosModuloTeste() {
    if (!FPasta.isValid())
        throw std::runtime_error("Pasta temporária indisponível.");
}

QByteArray ArquivosModuloTeste::executavel(const QString& p_Versao) {
    // Each call takes a new number (m1, m2 and so on), so builds of one object do not overwrite
    // each other.
    const QString base = FPasta.filePath(QStringLiteral("m%1").arg(++FSequencia));
    escreve(base + QStringLiteral(".c"), "int main(void) { return 0; }\n");
    escreve(base + QStringLiteral(".rc"), QStringLiteral("1 VERSIONINFO\nFILEVERSION %1\nBEGIN\n"
                                                         "END\n")
                                              .arg(QString(p_Versao).replace(u'.', u','))
                                              .toUtf8());
    const QString prefixo = QStringLiteral("x86_64-w64-mingw32");
    roda(prefixo + QStringLiteral("-windres"),
         {QStringLiteral("-O"), QStringLiteral("coff"), QStringLiteral("-i"),
          base + QStringLiteral(".rc"), QStringLiteral("-o"), base + QStringLiteral(".o")});
    roda(prefixo + QStringLiteral("-gcc"),
         {QStringLiteral("-s"), base + QStringLiteral(".c"), base + QStringLiteral(".o"),
          QStringLiteral("-o"), base + QStringLiteral(".exe")});
    return le(base + QStringLiteral(".exe"));
}

QByteArray ArquivosModuloTeste::zip(const std::vector<std::pair<QString, QByteArray>>& p_Entradas,
                                    bool p_Armazenado) {
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* memoria = zip_source_buffer_create(nullptr, 0, 0, &erro);
    zip_t* arquivo = memoria ? zip_open_from_source(memoria, ZIP_TRUNCATE, &erro) : nullptr;
    if (!arquivo)
        throw std::runtime_error("zip_open_from_source falhou.");
    // zip_close() gives up the archive's reference to the buffer; the extra one taken here lets
    // the finished bytes be read afterwards, until zip_source_free() drops it.
    zip_source_keep(memoria);
    for (const auto& [nome, conteudo] : p_Entradas) {
        // With 0 as the last argument libzip neither copies nor frees the contents, so p_Entradas
        // must stay alive until zip_close() has read them.
        zip_source_t* dados = zip_source_buffer(arquivo, conteudo.constData(),
                                                static_cast<zip_uint64_t>(conteudo.size()), 0);
        const zip_int64_t indice =
            zip_file_add(arquivo, nome.toUtf8().constData(), dados, ZIP_FL_ENC_UTF_8);
        if (indice < 0)
            throw std::runtime_error("zip_file_add falhou.");
        zip_set_file_compression(arquivo, static_cast<zip_uint64_t>(indice),
                                 p_Armazenado ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(arquivo) != 0)
        throw std::runtime_error("zip_close falhou.");
    QByteArray bytes;
    if (zip_source_open(memoria) == 0) {
        char bloco[65536];
        zip_int64_t lido;
        while ((lido = zip_source_read(memoria, bloco, sizeof bloco)) > 0)
            bytes.append(bloco, static_cast<qsizetype>(lido));
        zip_source_close(memoria);
    }
    zip_source_free(memoria);
    return bytes;
}

void ArquivosModuloTeste::zipDeArquivo(const QString& p_Zip, const QString& p_Entrada,
                                       const QString& p_Arquivo) {
    int codigo = 0;
    zip_t* arquivo =
        zip_open(QFile::encodeName(p_Zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!arquivo)
        throw std::runtime_error("zip_open falhou.");
    zip_source_t* dados = zip_source_file(arquivo, QFile::encodeName(p_Arquivo).constData(), 0, -1);
    const zip_int64_t indice =
        dados ? zip_file_add(arquivo, p_Entrada.toUtf8().constData(), dados, ZIP_FL_ENC_UTF_8) : -1;
    if (indice < 0) {
        zip_source_free(dados);
        zip_discard(arquivo);
        throw std::runtime_error("zip_file_add falhou.");
    }
    zip_set_file_compression(arquivo, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0);
    if (zip_close(arquivo) != 0) {
        zip_discard(arquivo);
        throw std::runtime_error("zip_close falhou.");
    }
}

QByteArray ArquivosModuloTeste::corrompeDados(QByteArray p_Zip) {
    // The local header: 30 bytes, then the name and the extra field, then the data.
    const auto u16 = [&](int p) {
        return static_cast<uchar>(p_Zip[p]) | (static_cast<uchar>(p_Zip[p + 1]) << 8);
    };
    // Offsets 26 and 28 hold the two lengths, low byte first. A 5-byte name without extra field
    // gives 30 + 5 + 0 = 35.
    const int dados = 30 + u16(26) + u16(28);
    // XOR with a non-zero mask always changes the byte; p_Zip is a copy, so the caller's archive
    // stays intact.
    p_Zip[dados] = static_cast<char>(p_Zip[dados] ^ 0x5A);
    return p_Zip;
}
