/*
 * Builds the byte blocks that start a backup or a restore in Firebird's service manager. Each
 * Bloco turns its options into a list of items, and BlocoServico writes the action byte followed
 * by those items in list order. The type held by an item's variant decides how its value is
 * encoded.
 */
#include "base/database/untOpcoesServico.h"
#include "base/database/untFbCliente.h"

#include <ibase.h>
#include <limits>

namespace fb {
namespace {
// Lowest byte first, whatever the machine's own order: 300 in two bytes is 0x2C, 0x01.
void acrescentaInteiro(QByteArray& p_Bloco, quint32 p_Valor, int p_Bytes) {
    for (int i = 0; i < p_Bytes; ++i)
        p_Bloco.append(static_cast<char>((p_Valor >> (8 * i)) & 0xFF));
}

void acrescentaItem(QByteArray& p_Bloco, const ItemServico& p_Item) {
    p_Bloco.append(static_cast<char>(p_Item.tag));
    if (const auto* texto = std::get_if<QString>(&p_Item.valor)) {
        // The length counts UTF-8 bytes, not characters, so the limit of 65535 is checked after
        // the conversion.
        const QByteArray bytes = texto->toUtf8();
        if (bytes.size() > std::numeric_limits<quint16>::max())
            throw ErroBanco(QStringLiteral("Parâmetro longo demais para o gerenciador de "
                                           "serviços: ") +
                            *texto);
        acrescentaInteiro(p_Bloco, static_cast<quint32>(bytes.size()), 2);
        p_Bloco.append(bytes);
    } else if (const auto* numero = std::get_if<unsigned>(&p_Item.valor)) {
        acrescentaInteiro(p_Bloco, *numero, 4);
    } else if (const auto* octeto = std::get_if<unsigned char>(&p_Item.valor)) {
        p_Bloco.append(static_cast<char>(*octeto));
    }
}
} // namespace

QByteArray BlocoServico(unsigned char p_Acao, const std::vector<ItemServico>& p_Itens) {
    QByteArray bloco(1, static_cast<char>(p_Acao));
    for (const ItemServico& item : p_Itens)
        acrescentaItem(bloco, item);
    return bloco;
}

QByteArray OpcoesBackup::Bloco() const {
    std::vector<ItemServico> itens{{isc_spb_dbname, Banco}, {isc_spb_bkp_file, Arquivo}};
    if (Detalhado)
        itens.push_back({isc_spb_verbose, std::monostate{}});
    return BlocoServico(isc_action_svc_backup, itens);
}

QByteArray OpcoesRestauracao::Bloco() const {
    std::vector<ItemServico> itens{{isc_spb_bkp_file, Arquivo}, {isc_spb_dbname, Banco}};
    if (Detalhado)
        itens.push_back({isc_spb_verbose, std::monostate{}});
    // Declared unsigned so that the variant holds its 32-bit alternative and the flags go out in
    // four bytes.
    const unsigned opcoes = isc_spb_res_create | (PaginasCheias ? isc_spb_res_use_all_space : 0);
    itens.push_back({isc_spb_options, opcoes});
    return BlocoServico(isc_action_svc_restore, itens);
}
} // namespace fb
