#pragma once

#include <QString>
#include <array>
#include <stdexcept>

// Values that belong to the deployment, not to the program: kept in one INI file of the user's
// configuration folder (or the file named by MIRAX_DIDUVU_IMPLANTACAO), section [IMPLANTACAO].
// The file holds passwords, so it must be a regular file of the program's user that no one
// else may read or write.
struct TConfiguracaoImplantacao {
    QString SenhaAdministradorFirebird;
    QString EmailSuporteSMTP;
    QString EmailSuporteEndereco;
    QString EmailSuporteSenha;
    QString EmailSuportePorta = QStringLiteral("587");
    QString EmailSuporteAutenticacao = QStringLiteral("S");
    QString HostServidorAtualizacao;
    QString UsuarioServidorAtualizacao;
    QString SenhaServidorAtualizacao;
    // "S": plain FTP with the update server, for one that cannot speak TLS; the user name, the
    // password and the files then travel unencrypted.
    QString ServidorAtualizacaoSemTls = QStringLiteral("N");
    // A PEM file of the authorities for the update server's certificate, when it is not signed
    // by one of the system's.
    QString ArquivoCAServidorAtualizacao;
    // Seconds a transfer with the update server may move less than 1 KiB a second.
    int TempoLimiteServidorAtualizacao = 60;
    QString ArquivoVersaoClientePesquisa;
    QString SenhaTrilhaAuditoria;
    QString EnderecoSiteAjuda;
    QString EnderecoSiteSuporte;
    QString TelefoneSuporte;
    QString NomeProcessoFirebird = QStringLiteral("firebird");
    // Windows shares and drives the suite names, each with the folder it is mounted on here:
    // "\\SRV\MIRAX=/mnt/mirax;D:=/mnt/d".
    QString MapeamentoCaminhos;
    // The update terminal warns when the site's newest verified full backup is older than this.
    int HorasLimiteBackupVerificado = 26;
    // The full backups made before database updates that the download folder keeps, the
    // newest ones; at least the one just made stays.
    int BackupsAntesAtualizacao = 3;
    // Seconds an incremental backup's service tool may run before it is ended.
    QString TempoLimiteBackupIncremental = QStringLiteral("7200");
    // The maker's Ed25519 public keys (base64 of the raw 32 bytes), ChavePublicaAtualizacao1 to
    // ChavePublicaAtualizacao4: a new key is added beside the old one before the server's files
    // are signed with it. With any set, only updates the server's signed manifest vouches for
    // are applied.
    static constexpr int kChavesPublicasAtualizacao = 4;
    std::array<QString, kChavesPublicasAtualizacao> ChavePublicaAtualizacao;

    // The settings in force; loaded by CarregaPadrao() on first use.
    static const TConfiguracaoImplantacao& Atual();
    // Loads the file, which must be there. Raises ErroConfiguracaoImplantacao, naming the file
    // and the reason, when it cannot be read as a regular file, belongs to another user or
    // others may read or write it.
    static void Carrega(const QString& p_Caminho);
    // Loads CaminhoPadrao(): the named file as Carrega does; at the default place, where the
    // file is optional, a missing one gives the defaults.
    static void CarregaPadrao();
    static void Define(const TConfiguracaoImplantacao& p_Configuracao);
    static QString CaminhoPadrao();
};

class ErroConfiguracaoImplantacao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
