#include "base/app/untConfiguracaoImplantacao.h"

#include "base/platform/untIniFile.h"
#include "base/platform/untLeituraArquivo.h"

#include <QDir>
#include <QStandardPaths>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Empty until a load or Define succeeds; that emptiness is what makes Atual() load the default
// file.
std::optional<TConfiguracaoImplantacao>& atual() {
    static std::optional<TConfiguracaoImplantacao> configuracao;
    return configuracao;
}

// Read and write bits of group and others; execute bits are not tested.
constexpr mode_t kAcessoDeOutros = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

const char* const kVariavelArquivo = "MIRAX_DIDUVU_IMPLANTACAO";

QString nomeUsuario(uid_t uid) {
    struct passwd registro {};
    struct passwd* encontrado = nullptr;
    char memoria[4096];
    // getpwuid_r returns 0 with a null result when the user does not exist, so both are tested.
    // The name points into the local buffer and must be copied before returning.
    if (::getpwuid_r(uid, &registro, memoria, sizeof memoria, &encontrado) == 0 && encontrado)
        return QString::fromLocal8Bit(encontrado->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

[[noreturn]] void recusa(const QString& texto) {
    // The text is stored as UTF-8, so a caller showing what() must decode it as such.
    throw ErroConfiguracaoImplantacao(texto.toStdString());
}

// Only the file as read counts, so nothing can be swapped in between the checks and the read.
// A file of root's is refused too when the program runs as another user: this one holds the
// user's own secrets, and a file of root's that the user could read would be readable by
// others.
void exigeArquivoDoUsuario(const QString& caminho, const TArquivoLido& lido) {
    const QString nome = QDir::toNativeSeparators(caminho);
    // Existence and read errors come first, since the owner and permissions mean something only
    // for a file that was read.
    const QString motivo = !lido.Existe ? QStringLiteral("o arquivo não existe") : lido.Erro;
    if (!motivo.isEmpty())
        recusa(QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2.\nCorrija "
                              "o arquivo e inicie o MIRAX Diduvu novamente.")
                   .arg(nome, motivo));
    // The effective user is compared, as that identity governs the process's file access.
    if (lido.Dono != ::geteuid())
        recusa(QStringLiteral("O arquivo de configuração %1 pertence a outro usuário (%2).\nO "
                              "arquivo deve pertencer ao usuário que executa o MIRAX Diduvu "
                              "(%3): corrija o dono (chown) e inicie o MIRAX Diduvu novamente.")
                   .arg(nome, nomeUsuario(lido.Dono), nomeUsuario(::geteuid())));
    // Any one of the bits is enough to refuse: mode 0640 has the group read bit and fails, while
    // 0600 leaves nothing after the mask and passes.
    if (lido.Permissoes & kAcessoDeOutros)
        recusa(QStringLiteral("O arquivo de configuração %1 pode ser lido ou alterado por outros "
                              "usuários.\nRestrinja o acesso ao dono do arquivo (chmod 600) e "
                              "inicie o MIRAX Diduvu novamente.")
                   .arg(nome));
}

TConfiguracaoImplantacao valoresDe(const TIniFile& ini) {
    TConfiguracaoImplantacao c;
    const QString s = QStringLiteral("IMPLANTACAO");
    auto le = [&](const char* chave, QString& valor) {
        valor = ini.ReadString(s, QString::fromLatin1(chave), valor);
    };
    le("SenhaAdministradorFirebird", c.SenhaAdministradorFirebird);
    le("EmailSuporteSMTP", c.EmailSuporteSMTP);
    le("EmailSuporteEndereco", c.EmailSuporteEndereco);
    le("EmailSuporteSenha", c.EmailSuporteSenha);
    le("EmailSuportePorta", c.EmailSuportePorta);
    le("EmailSuporteAutenticacao", c.EmailSuporteAutenticacao);
    le("HostServidorAtualizacao", c.HostServidorAtualizacao);
    le("UsuarioServidorAtualizacao", c.UsuarioServidorAtualizacao);
    le("SenhaServidorAtualizacao", c.SenhaServidorAtualizacao);
    le("ServidorAtualizacaoSemTls", c.ServidorAtualizacaoSemTls);
    le("ArquivoCAServidorAtualizacao", c.ArquivoCAServidorAtualizacao);
    c.TempoLimiteServidorAtualizacao = ini.ReadInteger(
        s, QStringLiteral("TempoLimiteServidorAtualizacao"), c.TempoLimiteServidorAtualizacao);
    le("ArquivoVersaoClientePesquisa", c.ArquivoVersaoClientePesquisa);
    le("SenhaTrilhaAuditoria", c.SenhaTrilhaAuditoria);
    le("EnderecoSiteAjuda", c.EnderecoSiteAjuda);
    le("EnderecoSiteSuporte", c.EnderecoSiteSuporte);
    le("TelefoneSuporte", c.TelefoneSuporte);
    le("NomeProcessoFirebird", c.NomeProcessoFirebird);
    le("MapeamentoCaminhos", c.MapeamentoCaminhos);
    c.HorasLimiteBackupVerificado = ini.ReadInteger(
        s, QStringLiteral("HorasLimiteBackupVerificado"), c.HorasLimiteBackupVerificado);
    le("TempoLimiteBackupIncremental", c.TempoLimiteBackupIncremental);
    for (int i = 0; i < TConfiguracaoImplantacao::kChavesPublicasAtualizacao; ++i)
        c.ChavePublicaAtualizacao[static_cast<std::size_t>(i)] =
            ini.ReadString(s, QStringLiteral("ChavePublicaAtualizacao%1").arg(i + 1), QString());
    c.BackupsAntesAtualizacao =
        ini.ReadInteger(s, QStringLiteral("BackupsAntesAtualizacao"), c.BackupsAntesAtualizacao);
    return c;
}

void carregaDe(const QString& caminho, bool podeFaltar) {
    // Not through a link, so that what is checked is the file named; the read never blocks,
    // so a FIFO put in its place cannot hang the start.
    const TArquivoLido lido = LeArquivoRegular(caminho, LinkSimbolico::Recusa);
    // Only absence is forgiven; a file that exists but cannot be read is refused below, even at
    // the default place.
    if (!lido.Existe && podeFaltar) {
        atual() = TConfiguracaoImplantacao();
        return;
    }
    exigeArquivoDoUsuario(caminho, lido);
    // The parser is given the content already checked. The shared copy is assigned last, so a
    // refused file leaves the earlier settings in force.
    atual() = valoresDe(TIniFile(caminho, lido));
}
} // namespace

// The reference is to the shared copy, so a later Carrega or Define changes what it shows; copy a
// value that must stay fixed. If the first load throws, nothing is stored and the next call tries
// again.
const TConfiguracaoImplantacao& TConfiguracaoImplantacao::Atual() {
    if (!atual())
        CarregaPadrao();
    return *atual();
}

void TConfiguracaoImplantacao::Carrega(const QString& p_Caminho) {
    carregaDe(p_Caminho, false);
}

void TConfiguracaoImplantacao::CarregaPadrao() {
    // The file may be missing only when the variable is unset or empty. CaminhoPadrao() treats an
    // empty variable as unset too, so both agree on which path is in use.
    carregaDe(CaminhoPadrao(), qEnvironmentVariableIsEmpty(kVariavelArquivo));
}

// Takes the values as given, without reading a file or making the file checks; called before
// Atual(), it prevents the default load.
void TConfiguracaoImplantacao::Define(const TConfiguracaoImplantacao& p_Configuracao) {
    atual() = p_Configuracao;
}

QString TConfiguracaoImplantacao::CaminhoPadrao() {
    const QString definido = qEnvironmentVariable(kVariavelArquivo);
    if (!definido.isEmpty())
        return definido;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/MIRAX_DIDUVU/implantacao.ini");
}
