/*
 * Loads the table of legacy modules from an INI file and answers lookups on it by name, by archive
 * file or by flag. Carrega reads the numbered sections, drops and logs each entry that defeito
 * rejects, and keeps the others in file order, an order that Normaliza and the lookups depend on.
 * Two free functions stand beside the table: one resolves the modules folder, the other lists the
 * columns VERSAOBD really has.
 */
#include "engines/update/untModulosLegados.h"

#include "base/app/untLib_Funcoes.h"
#include "base/database/untConexao.h"
#include "base/platform/untIniFile.h"
#include "base/platform/untMapeamentoCaminhos.h"
#include "engines/update/untRegrasAtualizacao.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {
// Follows the form of an unquoted Firebird identifier: a capital letter, then up to 30 more
// characters, 31 in all. Carrega upper-cases the column beforehand, so lower case in the file is
// no reason for refusal.
bool ehIdentificador(const QString& p_Nome) {
    static const QRegularExpression identificador(QStringLiteral("^[A-Z][A-Z0-9_$]{0,30}$"));
    return identificador.match(p_Nome).hasMatch();
}

// A missing key reads as "N", so both flags are off unless the file says S, in either case.
bool sim(const TIniFile& p_Ini, const QString& p_Secao, const char* p_Chave) {
    return p_Ini.ReadString(p_Secao, QString::fromLatin1(p_Chave), QStringLiteral("N"))
               .trimmed()
               .compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

// Why the entry cannot be used; empty when it can.
QString defeito(const TModuloLegado& p_Modulo, bool p_JaHaSempreVerificado) {
    if (!EhNomeArquivoSimples(p_Modulo.Nome))
        return QStringLiteral("nome inválido \"%1\"").arg(p_Modulo.Nome);
    if (!EhNomeArquivoSimples(p_Modulo.Executavel))
        return QStringLiteral("executável inválido \"%1\"").arg(p_Modulo.Executavel);
    if (!ehIdentificador(p_Modulo.ColunaVersaoBD))
        return QStringLiteral("coluna inválida \"%1\"").arg(p_Modulo.ColunaVersaoBD);
    // The second entry claiming the flag is rejected whole, not merely stripped of it, which keeps
    // SempreVerificado unambiguous.
    if (p_Modulo.SempreVerificado && p_JaHaSempreVerificado)
        return QStringLiteral("só um módulo pode ser sempre verificado");
    return QString();
}
} // namespace

QString TTabelaModulosLegados::ArquivoPadrao() {
    return PastaAplicacao() + QStringLiteral("MIRAX_MODULOS_LEGADOS.INI");
}

TTabelaModulosLegados TTabelaModulosLegados::Carrega(const QString& p_Arquivo) {
    TTabelaModulosLegados tabela;
    tabela.FArquivo = p_Arquivo;
    const TIniFile ini(p_Arquivo);
    // Numbering must be continuous from 1: with MODULO1 and MODULO3 present, the walk ends at the
    // empty MODULO2 and never sees MODULO3. A rejected entry does not end it.
    for (int n = 1;; ++n) {
        const QString secao = QStringLiteral("MODULO%1").arg(n);
        if (ini.ReadSection(secao).isEmpty())
            break;
        auto le = [&](const char* p_Chave) {
            return ini.ReadString(secao, QString::fromLatin1(p_Chave), QString()).trimmed();
        };
        TModuloLegado modulo;
        modulo.Nome = le("NOME");
        modulo.PalavraChave = le("PALAVRA_CHAVE");
        modulo.Fragmento = le("FRAGMENTO");
        modulo.ColunaVersaoBD = le("COLUNA_VERSAOBD").toUpper();
        modulo.Executavel = le("EXECUTAVEL");
        modulo.SempreVerificado = sim(ini, secao, "SEMPRE_VERIFICADO");
        modulo.NuncaOferecido = sim(ini, secao, "NUNCA_OFERECIDO");
        // Asks the table built so far, so an entry rejected earlier does not use up the single
        // flag.
        const QString motivo = defeito(modulo, tabela.SempreVerificado() != nullptr);
        if (!motivo.isEmpty()) {
            GravaLog(QStringLiteral("Módulo legado [%1] de %2 ignorado: %3.")
                         .arg(secao, p_Arquivo, motivo));
            continue;
        }
        tabela.FModulos.push_back(modulo);
    }
    return tabela;
}

QString TTabelaModulosLegados::AvisoVazia() const {
    return QStringLiteral("A tabela de módulos legados %1 não existe ou não tem módulos válidos: "
                          "nenhum módulo legado é verificado nem atualizado. Entre em contato "
                          "com o suporte da QUORVANTE.")
        .arg(FArquivo);
}

// Does not stop at the first match: a replaced name is what the following entries are tested
// against, so table order matters and the last match wins. A name that matches nothing comes back
// unchanged.
QString TTabelaModulosLegados::Normaliza(const QString& p_Nome) const {
    QString nome = p_Nome;
    for (const TModuloLegado& m : FModulos) {
        if (m.PalavraChave.isEmpty() || !nome.contains(m.PalavraChave, Qt::CaseInsensitive))
            continue;
        // The fragment is sought only in the 15 characters after the first three. For "ABCXYZ1"
        // that is "XYZ1", so fragment "XYZ" matches and "ABC" does not; an empty fragment lets the
        // keyword decide alone.
        if (m.Fragmento.isEmpty() || nome.mid(3, 15).contains(m.Fragmento, Qt::CaseInsensitive))
            nome = m.Nome;
    }
    return nome;
}

// Case counts here, unlike in PorArquivo, so the name should be spelled as in the table. The
// returned pointer belongs to the table and must not outlive it.
const TModuloLegado* TTabelaModulosLegados::PorNome(const QString& p_Nome) const {
    for (const TModuloLegado& m : FModulos)
        if (m.Nome == p_Nome)
            return &m;
    return nullptr;
}

// The table stores executables, so each one is turned into its archive name before comparing.
const TModuloLegado* TTabelaModulosLegados::PorArquivo(const QString& p_Arquivo) const {
    for (const TModuloLegado& m : FModulos)
        if (NomeArquivoZip(m.Executavel).compare(p_Arquivo, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

const TModuloLegado* TTabelaModulosLegados::SempreVerificado() const {
    for (const TModuloLegado& m : FModulos)
        if (m.SempreVerificado)
            return &m;
    return nullptr;
}

// Without the setting the program folder is used, and it goes through the same path mapping. An
// empty mapping result raises an exception, so callers never receive an empty folder.
QString PastaModulos() {
    const QString configurada =
        LeIni(PastaAplicacao() + QStringLiteral("dbxconnections.ini"), QStringLiteral("NORVEL"),
              QStringLiteral("Servidor Aplica\u00E7\u00E3o"), PastaAplicacao());
    const QString local = MapeamentoCaminhos::CaminhoLocal(configurada);
    if (local.isEmpty())
        throw std::runtime_error(MapeamentoCaminhos::MensagemNaoMapeado(configurada).toStdString());
    return local;
}

// Firebird pads system names with blanks, hence the TRIM; without it a lookup by plain column name
// would miss. The set is empty when the table does not exist.
QSet<QString> ColunasVersaoBD(TSQLConnection& p_Conexao) {
    TSQLQuery consulta(p_Conexao,
                       QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) AS COLUNA FROM "
                                      "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'VERSAOBD'"));
    consulta.Open();
    QSet<QString> colunas;
    for (; !consulta.Eof(); consulta.Next())
        colunas.insert(consulta.FieldByName(QStringLiteral("COLUNA")).toString());
    return colunas;
}
