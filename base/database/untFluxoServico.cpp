#include "base/database/untFluxoServico.h"

#include <algorithm>
#include <ibase.h>

namespace fb {
namespace {
// What one item of data may carry: its length travels in 16 bits, and so does that of the send
// buffer holding it with its tag and length.
constexpr qsizetype kMaximoEnvio = 65532;

unsigned comprimento(const QByteArray& p_Resposta, qsizetype p_Posicao) {
    return static_cast<unsigned char>(p_Resposta[p_Posicao]) |
           (unsigned(static_cast<unsigned char>(p_Resposta[p_Posicao + 1])) << 8);
}

unsigned numero(const QByteArray& p_Resposta, qsizetype p_Posicao) {
    return comprimento(p_Resposta, p_Posicao) | (comprimento(p_Resposta, p_Posicao + 2) << 16);
}

ErroBanco respostaInesperada(unsigned char p_Item) {
    return ErroBanco(
        QStringLiteral("Resposta inesperada do gerenciador de serviços (item %1).").arg(p_Item));
}

// The send buffer of one piece of the input: its tag, its length and its bytes, written by
// p_Fornece in place (the piece is the whole of a large buffer, copied once).
QByteArray pecaDeEntrada(qsizetype p_Maximo,
                         const std::function<qsizetype(char*, qsizetype)>& p_Fornece) {
    QByteArray item(p_Maximo + 3, Qt::Uninitialized);
    const qsizetype tamanho = p_Fornece(item.data() + 3, p_Maximo);
    item[0] = char(isc_info_svc_line);
    item[1] = char(tamanho & 0xFF);
    item[2] = char((tamanho >> 8) & 0xFF);
    item.truncate(tamanho + 3);
    return item;
}

// What one answer of a fed restore said.
struct TRespostaEntrada {
    unsigned Pedidos = 0; // bytes the service asks for
    bool Escreveu = false;
    bool NaoPronta = false;
};

TRespostaEntrada leResposta(const QByteArray& p_Resposta,
                            const std::function<void(const QString&)>& p_Linha) {
    TRespostaEntrada lida;
    for (qsizetype p = 0; p < p_Resposta.size();) {
        const auto item = static_cast<unsigned char>(p_Resposta[p++]);
        switch (item) {
        case isc_info_end:
            return lida;
        case isc_info_svc_stdin:
            lida.Pedidos = numero(p_Resposta, p);
            p += 4;
            break;
        case isc_info_svc_line: {
            const unsigned tamanho = comprimento(p_Resposta, p);
            p += 2;
            if (tamanho > 0) {
                lida.Escreveu = true;
                p_Linha(QString::fromUtf8(p_Resposta.constData() + p, qsizetype(tamanho)));
            }
            p += tamanho;
            break;
        }
        case isc_info_data_not_ready:
        case isc_info_svc_timeout:
        case isc_info_truncated:
            lida.NaoPronta = true;
            break;
        default:
            throw respostaInesperada(item);
        }
    }
    return lida;
}
} // namespace

void AlimentaEntrada(Servico& p_Servico,
                     const std::function<qsizetype(char* p_Destino, qsizetype p_Maximo)>& p_Fornece,
                     const std::function<void(const QString&)>& p_Linha) {
    const char itens[] = {char(isc_info_svc_stdin), char(isc_info_svc_line)};
    const QByteArray pedido(itens, sizeof itens);
    QByteArray envio;
    for (;;) {
        const TRespostaEntrada lida = leResposta(p_Servico.consulta(envio, pedido), p_Linha);
        envio.clear();
        // An empty item tells the service that its input has ended.
        if (lida.Pedidos > 0)
            envio = pecaDeEntrada(std::min<qsizetype>(lida.Pedidos, kMaximoEnvio), p_Fornece);
        else if (!lida.Escreveu && !lida.NaoPronta)
            return;
    }
}

} // namespace fb
