/*
 * Sets up a suite folder, a session folder and a settings file under one temporary root, and
 * creates the databases that the suite's connection file belongs to. The constructor does all of
 * this; instalaPrograma then adds the executable, and ambientePrograma gives a child process the
 * paths of the settings file and the session folder. The root is a QTemporaryDir, so the tree goes
 * away with the object.
 */
#include "tests/support/untPastaSuiteTeste.h"

#include "base/platform/untIniFile.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

PastaSuiteTeste::PastaSuiteTeste(const QString& p_Linha, bool p_ComBancoUsuario) {
    // The trailing separator lets file names be appended directly, as is done below.
    FPasta = FRaiz.filePath(QStringLiteral("MIRAX/") + p_Linha) + u'/';
    FPastaSessao = FRaiz.filePath(QStringLiteral("sessao"));
    QDir().mkpath(FPasta);
    QDir().mkpath(FPastaSessao);
    QFile::setPermissions(FPastaSessao,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FPrincipal = std::make_unique<BancoTeste>(BancoTeste::Esquema::Principal);
    // This database goes into the main one's folder, so FPrincipal must already exist.
    if (p_ComBancoUsuario)
        FUsuario = std::make_unique<BancoTeste>(BancoTeste::Esquema::Usuario, FPrincipal->pasta(),
                                                QStringLiteral("USUARIO.FDB"));
    TIniFile cliente(FPasta + QStringLiteral("MIRAX_CLIENTE.INI"));
    cliente.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"),
                        QStringLiteral("127.0.0.1"));
    cliente.WriteString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), FPrincipal->caminho());

    FImplantacao = FRaiz.filePath(QStringLiteral("implantacao.ini"));
    defineImplantacao(QStringLiteral("SenhaAdministradorFirebird"),
                      ServidorFirebirdTeste::senhaSysdba());
    QFile::setPermissions(FImplantacao, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void PastaSuiteTeste::defineImplantacao(const QString& p_Chave, const QString& p_Valor) const {
    TIniFile(FImplantacao).WriteString(QStringLiteral("IMPLANTACAO"), p_Chave, p_Valor);
}

QString PastaSuiteTeste::instalaPrograma() const {
    const QString destino = FPasta + QStringLiteral("MIRAX_DIDUVU");
    // QFile::copy does not overwrite, so a second call keeps the copy already there and just
    // answers its path.
    if (!QFile::exists(destino) && !QFile::copy(QStringLiteral(MIRAX_EXECUTAVEL), destino))
        throw std::runtime_error("Não foi possível copiar o programa para a pasta do sistema.");
    return destino;
}

QProcessEnvironment PastaSuiteTeste::ambientePrograma() const {
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    amb.insert(QStringLiteral("MIRAX_DIDUVU_IMPLANTACAO"), FImplantacao);
    amb.insert(QStringLiteral("XDG_RUNTIME_DIR"), FPastaSessao);
    return amb;
}
