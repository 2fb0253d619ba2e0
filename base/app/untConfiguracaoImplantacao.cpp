#include "app/untConfiguracaoImplantacao.h"

#include "platform/untIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

namespace {
std::optional<TConfiguracaoImplantacao>& atual() {
    static std::optional<TConfiguracaoImplantacao> configuracao;
    return configuracao;
}

constexpr QFileDevice::Permissions kAcessoDeOutros =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
    QFileDevice::WriteOther;

void exigeSomenteDono(const QFileInfo& arquivo) {
    if (arquivo.permissions() & kAcessoDeOutros)
        throw ErroConfiguracaoImplantacao(
            QStringLiteral("O arquivo de configuração %1 pode ser lido ou alterado por outros "
                           "usuários.\nRestrinja o acesso ao dono do arquivo (chmod 600) e "
                           "inicie o MIRAX Diduvu novamente.")
                .arg(QDir::toNativeSeparators(arquivo.absoluteFilePath()))
                .toStdString());
}
} // namespace

const TConfiguracaoImplantacao& TConfiguracaoImplantacao::Atual() {
    if (!atual())
        Carrega(CaminhoPadrao());
    return *atual();
}

void TConfiguracaoImplantacao::Carrega(const QString& p_Caminho) {
    TConfiguracaoImplantacao c;
    const QFileInfo info(p_Caminho);
    if (info.exists()) {
        exigeSomenteDono(info);
        const TIniFile ini(p_Caminho);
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
        le("ArquivoVersaoClientePesquisa", c.ArquivoVersaoClientePesquisa);
        le("SenhaTrilhaAuditoria", c.SenhaTrilhaAuditoria);
        le("EnderecoSiteAjuda", c.EnderecoSiteAjuda);
        le("EnderecoSiteSuporte", c.EnderecoSiteSuporte);
        le("TelefoneSuporte", c.TelefoneSuporte);
        le("NomeProcessoFirebird", c.NomeProcessoFirebird);
        le("MapeamentoCaminhos", c.MapeamentoCaminhos);
        c.HorasLimiteBackupVerificado = ini.ReadInteger(
            s, QStringLiteral("HorasLimiteBackupVerificado"), c.HorasLimiteBackupVerificado);
    }
    atual() = c;
}

void TConfiguracaoImplantacao::Define(const TConfiguracaoImplantacao& p_Configuracao) {
    atual() = p_Configuracao;
}

QString TConfiguracaoImplantacao::CaminhoPadrao() {
    const QString definido = qEnvironmentVariable("MIRAX_DIDUVU_IMPLANTACAO");
    if (!definido.isEmpty())
        return definido;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/MIRAX_DIDUVU/implantacao.ini");
}
