/*
 * Builds the names of a full backup: base name, weekday suffix and the path in two forms, one as
 * the database server writes it and one as this terminal reaches it. MontaCaminhosBackup first
 * brings folder plus file name to forward slashes, then derives both forms from that text,
 * choosing by server type and by whether the server is this machine. The rewriting hinges on the
 * first "MIRAX" in the path, matched case-sensitively. TPastaMapeada separately pairs a folder's
 * name with its local form and delays the error for an unmapped folder until the local form is
 * asked for.
 */
#include "engines/backup/untCaminhosBackup.h"

#include "base/platform/untArquivoSistema.h"
#include "base/platform/untMapeamentoCaminhos.h"

#include <algorithm>
#include <stdexcept>

namespace {
const QString kUNC = QStringLiteral("\\\\");
constexpr qsizetype kTamanhoMaximo = 200;

// Delphi's Copy with a 1-based start: a start before the first character starts at it.
QString copia(const QString& p_Texto, qsizetype p_Inicio, qsizetype p_Quantidade) {
    return p_Texto.mid(std::max<qsizetype>(p_Inicio, 1) - 1, p_Quantidade);
}

QString trocado(QString p_Texto, const QString& p_De, const QString& p_Para) {
    return p_Texto.replace(p_De, p_Para);
}

// Step by step as the server's path is built from the path this terminal reaches.
QString normalizado(const QString& p_Caminho) {
    // The two leading backslashes are set aside so that they survive the replacement:
    // "\\srv\MIRAX\a.FBK" becomes "\\srv/MIRAX/a.FBK". Only this branch trims the text and cuts it
    // to 200 characters.
    if (p_Caminho.startsWith(kUNC))
        return kUNC + trocado(copia(p_Caminho, 3, kTamanhoMaximo).trimmed(), QStringLiteral("\\"),
                              QStringLiteral("/"));
    return trocado(p_Caminho, QStringLiteral("\\"), QStringLiteral("/"));
}

// The root folder (Linux) goes in front of the separator that precedes the first "MIRAX",
// and the host prefix before that separator is dropped.
QString nomeServidorLinux(QString p_Arquivo, const TServidorBackup& p_Servidor) {
    // d is the 1-based position of "MIRAX", 0 when it is absent. For "\\srv/MIRAX/a.FBK" d is 7:
    // the first 5 characters stay, and with "/" and root "dados" the text becomes
    // "\\srv/dados/MIRAX/a.FBK".
    const qsizetype d = p_Arquivo.indexOf(QLatin1String("MIRAX")) + 1;
    if (!p_Servidor.UnidPastaLinux.isEmpty() && d > 0)
        p_Arquivo = (p_Arquivo.left(std::max<qsizetype>(d - 2, 0)) + p_Servidor.BarraPasta +
                     p_Servidor.UnidPastaLinux + copia(p_Arquivo, d - 1, kTamanhoMaximo))
                        .trimmed();
    // The kept prefix has d - 2 characters, so d - 1 still points at the separator just after it,
    // now the inserted one: the example gives "/dados/MIRAX/a.FBK". Without a root folder the
    // result starts at the separator before "MIRAX"; without "MIRAX" copia clamps the start and
    // the whole text stays, up to 200 characters.
    return copia(p_Arquivo, d - 1, kTamanhoMaximo).trimmed();
}

// A Windows server sees the suite folder on its own drive: the drive, then the path from the
// first "MIRAX" on. Drive C: (empty setting) keeps the share path, which the server also
// resolves.
QString nomeServidorWindows(const QString& p_Arquivo, const TServidorBackup& p_Servidor) {
    // Here d is 0-based, unlike in nomeServidorLinux, so -1 means absent. With "D:" the path
    // "\\srv/MIRAX/a.FBK" becomes "D:\MIRAX\a.FBK".
    const qsizetype d = p_Arquivo.indexOf(QLatin1String("MIRAX"));
    if (p_Servidor.UnidPastaLinux.isEmpty() || d < 0)
        return p_Arquivo;
    return p_Servidor.UnidPastaLinux + QStringLiteral("\\") +
           trocado(p_Arquivo.mid(d), QStringLiteral("/"), QStringLiteral("\\"));
}

QString separadoresRedeLinux(const QString& p_Caminho, const QString& p_Barra) {
    // The share prefix is kept out of the replacements, otherwise its backslashes would turn into
    // p_Barra as well.
    const bool unc = p_Caminho.startsWith(kUNC);
    QString resto = unc ? copia(p_Caminho, 3, kTamanhoMaximo).trimmed() : p_Caminho;
    resto.replace(QStringLiteral("\\"), p_Barra);
    // Matters only when p_Barra is a backslash: doubled separators then shrink to one. It has to
    // come before the next replacement, which can bring in new backslashes.
    resto.replace(kUNC, QStringLiteral("\\"));
    resto.replace(QStringLiteral("/"), p_Barra);
    return unc ? kUNC + resto : resto;
}
} // namespace

QString SufixoDiaSemana(const QDate& p_Data) {
    static const char* const sufixos[] = {"_SEG.FBK", "_TER.FBK", "_QUA.FBK", "_QUI.FBK",
                                          "_SEX.FBK", "_SAB.FBK", "_DOM.FBK"};
    // dayOfWeek counts Monday as 1 and Sunday as 7, hence the - 1. The date must be valid: a null
    // one gives 0 and an index outside the table.
    return QString::fromLatin1(sufixos[p_Data.dayOfWeek() - 1]);
}

TBancoServidor SeparaLinhaDatabase(const QString& p_LinhaDatabase) {
    // Without "=" indexOf gives -1 and the whole line is taken as the value.
    const QString valor = p_LinhaDatabase.mid(p_LinhaDatabase.indexOf(u'=') + 1);
    // Only the first ":" separates, so a drive letter in the path survives:
    // "Database=srv:C:\db\x.FDB" gives "srv" and "C:\db\x.FDB". Without ":" the host stays empty.
    const qsizetype doisPontos = valor.indexOf(u':');
    if (doisPontos < 0)
        return {QString(), valor.trimmed().left(kTamanhoMaximo)};
    return {valor.left(doisPontos), valor.mid(doisPontos + 1).trimmed().left(kTamanhoMaximo)};
}

QString NomeBaseBackup(const QString& p_Sistema, const QString& p_Banco,
                       const QString& p_CaminhoBanco) {
    // Tested before the product line, so the user database has this name under every p_Sistema.
    if (p_Banco == QLatin1String("USUARIO"))
        return QStringLiteral("USUARIO");
    if (p_Sistema == QLatin1String("PRYNE"))
        return QStringLiteral("PRYNE2");
    if (p_Sistema == QLatin1String("ZUQA"))
        return QStringLiteral("ZUQA");
    // A product line not named in these tests also ends up as "MIRAX".
    if (p_Sistema != QLatin1String("TABRIM"))
        return QStringLiteral("MIRAX");
    // One separator is enough to look for after this. "/db/LOJA.2.FDB" gives "LOJA.2", since only
    // the text after the last dot is dropped; a path without a folder is used from its first
    // character.
    const QString caminho = trocado(p_CaminhoBanco, QStringLiteral("/"), QStringLiteral("\\"));
    const QString arquivo = caminho.mid(caminho.lastIndexOf(u'\\') + 1);
    const qsizetype ponto = arquivo.lastIndexOf(u'.');
    return ponto < 0 ? arquivo : arquivo.left(ponto);
}

TCaminhosBackup MontaCaminhosBackup(const TServidorBackup& p_Servidor,
                                    const QString& p_NomeArquivo) {
    TCaminhosBackup c;
    // Nothing is put between the two parts, so PastaServidor has to end with its separator.
    c.ArquivoBackup = normalizado(p_Servidor.PastaServidor + p_NomeArquivo);
    // Copied before ArquivoBackup is rewritten: the network form still needs the host prefix that
    // the server form drops.
    c.CaminhoRede = c.ArquivoBackup;
    const bool servidorLinux = p_Servidor.TipoServidor == QLatin1String("L");
    // The comparison is exact. On the server itself the path keeps its normalized form, with no
    // root folder or drive inserted.
    if (p_Servidor.Servidor != QLatin1String("LOCALHOST"))
        c.ArquivoBackup = servidorLinux ? nomeServidorLinux(c.ArquivoBackup, p_Servidor)
                                        : nomeServidorWindows(c.ArquivoBackup, p_Servidor);
    c.CaminhoRede = servidorLinux
                        ? separadoresRedeLinux(c.CaminhoRede, p_Servidor.BarraPasta)
                        : trocado(c.CaminhoRede, QStringLiteral("/"), p_Servidor.BarraPasta);
    return c;
}

TPastaMapeada TPastaMapeada::Mapeia(const QString& p_Nome) {
    TPastaMapeada pasta;
    pasta.FNome = p_Nome;
    // Mapped once and kept, so a folder mounted later is not noticed by this object. An empty
    // result is stored without raising.
    pasta.FLocal = MapeamentoCaminhos::CaminhoLocal(p_Nome);
    return pasta;
}

// The reference points into this object and is valid only as long as it lives. A
// default-constructed folder raises too, its local form being empty.
const QString& TPastaMapeada::Local() const {
    if (FLocal.isEmpty())
        throw std::runtime_error(MapeamentoCaminhos::MensagemNaoMapeado(FNome).toStdString());
    return FLocal;
}

QString TPastaMapeada::Local(const QString& p_Relativo) const {
    // Local() runs first, so an unmapped folder raises before Junta could receive an empty base.
    return ArquivoSistema::Junta(Local(), p_Relativo);
}
