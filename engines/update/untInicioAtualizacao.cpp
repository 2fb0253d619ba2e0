/*
 * Carries the deployment settings into the objects that do the updating: an FTP client gets its
 * fields filled here before it connects, and the update object is created once and reloaded on
 * later calls.
 */
#include "engines/update/untInicioAtualizacao.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "engines/update/untClienteFtp.h"
#include "engines/update/untMIRAXUpdate.h"

void IniciaAtualizacoes(std::unique_ptr<TMIRAXUpdate>& p_MiraxUpdate) {
    if (!p_MiraxUpdate)
        p_MiraxUpdate = std::make_unique<TMIRAXUpdate>();
    // If this raises, an object just created stays in p_MiraxUpdate, and the next call reloads it.
    TMIRAXUpdate::CarregaParametros(*p_MiraxUpdate, QString());
}

void ConfiguraClienteFtp(TClienteFtp& p_IdFTPMIRAX) {
    const TConfiguracaoImplantacao& c = TConfiguracaoImplantacao::Atual();
    QString host = c.HostServidorAtualizacao.trimmed();
    quint16 porta = 21;
    const qsizetype doisPontos = host.lastIndexOf(u':');
    // The part after the last colon counts as a port only from 1 to 65535: "servidor:2121" gives
    // "servidor" and 2121, while "servidor:0" or "servidor:abc" stays whole as the host with port
    // 21.
    if (doisPontos > 0) {
        bool ok = false;
        const uint numero = host.mid(doisPontos + 1).toUInt(&ok);
        if (ok && numero > 0 && numero <= 65535) {
            porta = static_cast<quint16>(numero);
            host.truncate(doisPontos);
        }
    }
    p_IdFTPMIRAX.Host = host;
    p_IdFTPMIRAX.Port = porta;
    p_IdFTPMIRAX.Username = c.UsuarioServidorAtualizacao;
    p_IdFTPMIRAX.Password = c.SenhaServidorAtualizacao;
    p_IdFTPMIRAX.SemTls = ServidorAtualizacaoSemTls();
    p_IdFTPMIRAX.ArquivoAutoridades = c.ArquivoCAServidorAtualizacao.trimmed();
    p_IdFTPMIRAX.SegundosLento = c.TempoLimiteServidorAtualizacao > 0
                                     ? c.TempoLimiteServidorAtualizacao
                                     : TClienteFtp::kSegundosLentoPadrao;
}

bool ServidorAtualizacaoSemTls() {
    return TConfiguracaoImplantacao::Atual().ServidorAtualizacaoSemTls.trimmed().compare(
               QLatin1String("S"), Qt::CaseInsensitive) == 0;
}
