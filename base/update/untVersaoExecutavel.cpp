/*
 * Finds the version numbers inside an executable image held in memory, either in the version
 * resource of a Windows PE file or in a named section of an ELF file. Both entry points build a
 * reader over the caller's bytes and follow offsets from the file header down to the version.
 * Numbers and text are fetched through Bytes, which throws ForaDoArquivo when a position falls
 * outside the image; the entry points turn that into an empty result, the same as for a file of
 * another format. The bytes must stay valid during the call.
 */
#include "base/update/untVersaoExecutavel.h"

#include "base/update/untVersaoPrograma.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <vector>

namespace {
// A read outside the file (or outside the part of it a header points to).
struct ForaDoArquivo {};

// Fixed-width numbers of a file image in either byte order, every read checked.
class Bytes {
public:
    Bytes(const uchar* p_Dados, quint64 p_Tamanho, bool p_BigEndian = false)
        : FDados(p_Dados), FTamanho(p_Tamanho), FBigEndian(p_BigEndian) {}

    void confere(quint64 p_Posicao, quint64 p_Comprimento) const {
        // Subtracting from the size instead of adding to the position keeps the test right for
        // huge values, where a sum could wrap round. In an image of 100 bytes, 4 bytes at position
        // 98 are refused because 4 > 2.
        if (p_Posicao > FTamanho || p_Comprimento > FTamanho - p_Posicao)
            throw ForaDoArquivo();
    }
    quint8 u8(quint64 p) const { return static_cast<quint8>(numero(p, 1)); }
    quint16 u16(quint64 p) const { return static_cast<quint16>(numero(p, 2)); }
    quint32 u32(quint64 p) const { return static_cast<quint32>(numero(p, 4)); }
    quint64 u64(quint64 p) const { return numero(p, 8); }
    QByteArray trecho(quint64 p_Posicao, quint64 p_Comprimento) const {
        confere(p_Posicao, p_Comprimento);
        return QByteArray(reinterpret_cast<const char*>(FDados + p_Posicao),
                          static_cast<qsizetype>(p_Comprimento));
    }

private:
    quint64 numero(quint64 p_Posicao, unsigned p_Largura) const {
        confere(p_Posicao, p_Largura);
        quint64 valor = 0;
        // Takes the most significant byte first. The bytes 4D 5A read with width 2 give 0x5A4D in
        // little-endian order and 0x4D5A in big-endian.
        for (unsigned i = 0; i < p_Largura; ++i)
            valor = (valor << 8) | FDados[p_Posicao + (FBigEndian ? i : p_Largura - 1 - i)];
        return valor;
    }

    const uchar* FDados;
    quint64 FTamanho;
    bool FBigEndian;
};

// Walks from the PE headers to the resource directory and down its tree. versao() has to set
// FBaseRecursos and fill FSecoes before it calls versaoDosRecursos(), because entrada() and
// posicao() work from them.
class LeitorPE {
public:
    explicit LeitorPE(const Bytes& p_Bytes) : FB(p_Bytes) {}

    std::optional<NumerosVersao> versao() {
        if (FB.u16(0) != 0x5A4D) // "MZ"
            return std::nullopt;
        const quint64 pe = FB.u32(0x3C);
        if (FB.u32(pe) != 0x00004550) // "PE\0\0"
            return std::nullopt;
        const quint64 coff = pe + 4;
        const quint64 opcional = coff + 20;
        const quint64 fimOpcional = opcional + FB.u16(coff + 16);
        const quint16 formato = FB.u16(opcional);
        if (formato != 0x10B && formato != 0x20B) // PE32, PE32+
            return std::nullopt;
        // The count of data directories sits at 92 in PE32 and at 108 in PE32+, where some fields
        // are wider. After its 4 bytes, two entries of 8 bytes precede the resource entry, which
        // is thus at 112 or 128.
        const quint64 quantidadeDiretorios = opcional + (formato == 0x10B ? 92 : 108);
        const quint64 diretorioRecursos = quantidadeDiretorios + 4 + 2 * 8;
        if (FB.u32(quantidadeDiretorios) <= 2 || diretorioRecursos + 8 > fimOpcional)
            return std::nullopt;
        FBaseRecursos = FB.u32(diretorioRecursos);
        if (FBaseRecursos == 0)
            return std::nullopt;
        leSecoes(fimOpcional, FB.u16(coff + 2));
        return versaoDosRecursos();
    }

private:
    struct Secao {
        quint32 endereco;
        quint32 tamanhoBruto;
        quint32 posicao;
    };
    static constexpr quint32 Subdiretorio = 0x80000000u;

    void leSecoes(quint64 p_Tabela, quint16 p_Quantidade) {
        for (quint16 i = 0; i < p_Quantidade; ++i) {
            const quint64 s = p_Tabela + 40ull * i;
            FSecoes.push_back({FB.u32(s + 12), FB.u32(s + 16), FB.u32(s + 20)});
        }
    }

    // Where in the file the image's bytes [rva, rva + comprimento) are kept.
    quint64 posicao(quint64 p_Rva, quint64 p_Comprimento) const {
        // Addresses past the part stored in the file match no section. With a section at 0x3000
        // holding 0x200 bytes from file position 0x800, address 0x3010 gives 0x810; a range that
        // runs past the section's stored end is refused.
        for (const Secao& s : FSecoes) {
            if (p_Rva < s.endereco || p_Rva - s.endereco >= s.tamanhoBruto)
                continue;
            const quint64 deslocamento = p_Rva - s.endereco;
            if (p_Comprimento > s.tamanhoBruto - deslocamento)
                throw ForaDoArquivo();
            FB.confere(s.posicao + deslocamento, p_Comprimento);
            return s.posicao + deslocamento;
        }
        throw ForaDoArquivo();
    }

    // The target of the directory's entry with that number, or of its first entry.
    std::optional<quint32> entrada(quint32 p_Diretorio, std::optional<quint32> p_Id) const {
        const quint64 rva = quint64(FBaseRecursos) + p_Diretorio;
        const quint64 cabecalho = posicao(rva, 16);
        const quint32 quantidade = quint32(FB.u16(cabecalho + 12)) + FB.u16(cabecalho + 14);
        // Called only for its check: the whole table must lie in one section, so the loop can step
        // through the file directly. With 3 entries that is 16 + 24 = 40 bytes.
        posicao(rva, 16 + 8ull * quantidade);
        for (quint32 i = 0; i < quantidade; ++i) {
            const quint64 e = cabecalho + 16 + 8ull * i;
            if (!p_Id || FB.u32(e) == *p_Id)
                return FB.u32(e + 4);
        }
        return std::nullopt;
    }

    std::optional<quint32> subdiretorio(quint32 p_Diretorio, quint32 p_Id) const {
        const std::optional<quint32> alvo = entrada(p_Diretorio, p_Id);
        if (!alvo || !(*alvo & Subdiretorio))
            return std::nullopt;
        return *alvo & ~Subdiretorio;
    }

    // Type RT_VERSION, name 1, first language.
    std::optional<NumerosVersao> versaoDosRecursos() const {
        // The search goes down exactly three levels, so offsets that point back to an earlier
        // directory cannot make it run on.
        const std::optional<quint32> tipo = subdiretorio(0, 16);
        const std::optional<quint32> nome = tipo ? subdiretorio(*tipo, 1) : std::nullopt;
        const std::optional<quint32> idioma = nome ? entrada(*nome, std::nullopt) : std::nullopt;
        if (!idioma || (*idioma & Subdiretorio))
            return std::nullopt;
        // The data entry is found by its offset from the resource base, but the address stored in
        // it counts from the start of the image, so it goes to posicao() without that base.
        const quint64 dado = posicao(quint64(FBaseRecursos) + *idioma, 16);
        const quint32 tamanho = FB.u32(dado + 4);
        return informacaoFixa(posicao(FB.u32(dado), tamanho), tamanho);
    }

    // VS_VERSIONINFO: lengths, type, the key "VS_VERSION_INFO" and, 32-bit aligned after it,
    // VS_FIXEDFILEINFO.
    std::optional<NumerosVersao> informacaoFixa(quint64 p_Inicio, quint32 p_Tamanho) const {
        static constexpr char16_t Chave[] = u"VS_VERSION_INFO";
        // Three 16-bit fields take 6 bytes and the key with its closing null 32, which makes 38;
        // alignment to 4 brings the value to 40.
        constexpr quint64 Valor = 40;
        constexpr quint16 TamanhoInformacaoFixa = 52;
        const quint16 comprimento = FB.u16(p_Inicio);
        if (comprimento < Valor + TamanhoInformacaoFixa || comprimento > p_Tamanho ||
            FB.u16(p_Inicio + 2) < TamanhoInformacaoFixa)
            return std::nullopt;
        // std::size counts the closing null, so a longer key with the same start is refused.
        for (quint64 i = 0; i < std::size(Chave); ++i)
            if (FB.u16(p_Inicio + 6 + 2 * i) != Chave[i])
                return std::nullopt;
        const quint64 fixa = p_Inicio + Valor;
        if (FB.u32(fixa) != 0xFEEF04BD)
            return std::nullopt;
        // Each 32-bit number packs two parts: 0x00010004 is 1 and 4, 0x001B0003 is 27 and 3,
        // together 1.4.27.3.
        const quint32 alta = FB.u32(fixa + 8);
        const quint32 baixa = FB.u32(fixa + 12);
        return NumerosVersao{alta >> 16, alta & 0xFFFF, baixa >> 16, baixa & 0xFFFF};
    }

    Bytes FB;
    std::vector<Secao> FSecoes;
    quint32 FBaseRecursos = 0;
};

// "a.b.c.d", one to four decimal numbers; the missing ones are 0.
std::optional<NumerosVersao> numerosDoTexto(const QByteArray& p_Texto) {
    const QList<QByteArray> partes = p_Texto.split('.');
    if (partes.size() > 4)
        return std::nullopt;
    NumerosVersao numeros{};
    for (qsizetype i = 0; i < partes.size(); ++i) {
        bool ok = false;
        // toUInt refuses a number that does not fit; the digit test refuses signs, blanks and the
        // empty part in "1..4".
        numeros[i] = partes[i].toUInt(&ok);
        const bool soDigitos =
            !partes[i].isEmpty() && std::all_of(partes[i].begin(), partes[i].end(),
                                                [](char c) { return c >= '0' && c <= '9'; });
        if (!ok || !soDigitos)
            return std::nullopt;
    }
    return numeros;
}

class LeitorELF {
public:
    LeitorELF(const uchar* p_Dados, quint64 p_Tamanho) : FDados(p_Dados), FTamanho(p_Tamanho) {}

    std::optional<NumerosVersao> versao() const {
        const Bytes identificacao(FDados, FTamanho);
        if (identificacao.u32(0) != 0x464C457F) // "\x7F" "ELF"
            return std::nullopt;
        const quint8 classe = identificacao.u8(4);
        const quint8 ordem = identificacao.u8(5);
        if ((classe != 1 && classe != 2) || (ordem != 1 && ordem != 2))
            return std::nullopt;
        const Bytes b(FDados, FTamanho, ordem == 2);
        const bool e64 = classe == 2;
        const Cabecalho c{e64 ? b.u64(0x28) : b.u32(0x20), b.u16(e64 ? 0x3A : 0x2E),
                          b.u16(e64 ? 0x3C : 0x30), b.u16(e64 ? 0x3E : 0x32)};
        // An entry smaller than the standard header of its class would make secao() read into the
        // next one. The second test also refuses a file with no sections.
        if (c.tamanhoEntrada < (e64 ? 64 : 40) || c.nomes >= c.quantidade)
            return std::nullopt;
        const Secao nomes = secao(b, e64, c, c.nomes);
        for (quint16 i = 0; i < c.quantidade; ++i) {
            const Secao s = secao(b, e64, c, i);
            // The first section with the name decides, even if its text is no version. Sections
            // without content are passed over, since they have no bytes in the file.
            if (s.tipo != SemConteudo &&
                chamada(b, nomes, s.nome, QByteArrayLiteral(MIRAX_SECAO_VERSAO)))
                return numerosDoTexto(
                    textoAteNulo(b.trecho(s.posicao, qMin<quint64>(s.tamanho, MaximoTexto))));
        }
        return std::nullopt;
    }

private:
    struct Cabecalho {
        quint64 tabela;
        quint16 tamanhoEntrada;
        quint16 quantidade;
        quint16 nomes;
    };
    struct Secao {
        quint32 nome;
        quint32 tipo;
        quint64 posicao;
        quint64 tamanho;
    };
    static constexpr quint32 SemConteudo = 8; // SHT_NOBITS
    static constexpr quint64 MaximoTexto = 64;

    static Secao secao(const Bytes& b, bool e64, const Cabecalho& c, quint16 i) {
        const quint64 s = c.tabela + quint64(c.tamanhoEntrada) * i;
        if (e64)
            return {b.u32(s), b.u32(s + 4), b.u64(s + 24), b.u64(s + 32)};
        return {b.u32(s), b.u32(s + 4), b.u32(s + 16), b.u32(s + 20)};
    }

    static bool chamada(const Bytes& b, const Secao& p_Nomes, quint32 p_Nome,
                        const QByteArray& p_Procurado) {
        const quint64 comprimento = quint64(p_Procurado.size()) + 1;
        if (p_Nome > p_Nomes.tamanho || comprimento > p_Nomes.tamanho - p_Nome)
            return false;
        // The closing null is compared too, so a name that merely begins with the one sought does
        // not match.
        return b.trecho(p_Nomes.posicao + p_Nome, comprimento) == p_Procurado + QByteArray(1, '\0');
    }

    static QByteArray textoAteNulo(const QByteArray& p_Conteudo) {
        const qsizetype fim = p_Conteudo.indexOf('\0');
        return fim < 0 ? p_Conteudo : p_Conteudo.left(fim);
    }

    const uchar* FDados;
    quint64 FTamanho;
};
} // namespace

// A negative size becomes 0 before the cast, which would otherwise turn it into a huge one; with 0
// the first read throws and the answer is empty.
std::optional<NumerosVersao> VersaoRecursoPE(const uchar* p_Dados, qint64 p_Tamanho) {
    try {
        return LeitorPE(Bytes(p_Dados, static_cast<quint64>(qMax<qint64>(p_Tamanho, 0)))).versao();
    } catch (const ForaDoArquivo&) {
        return std::nullopt;
    }
}

std::optional<NumerosVersao> VersaoSecaoELF(const uchar* p_Dados, qint64 p_Tamanho) {
    try {
        return LeitorELF(p_Dados, static_cast<quint64>(qMax<qint64>(p_Tamanho, 0))).versao();
    } catch (const ForaDoArquivo&) {
        return std::nullopt;
    }
}
