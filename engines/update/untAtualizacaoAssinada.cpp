/*
 * Checks update files from the FTP server against a signed manifest and keeps, in the database,
 * what was accepted. Obtem fetches and proves the manifest, Baixa and Confere hold single files to
 * its entries, and ConfereSequencia compares its sequence with the one RegistraSequencia stored
 * per server folder. A second table ties each stored archive to its SHA-256 and manifest sequence,
 * which RecusaArquivoVersao reads back before that archive is used. Whether a key is configured
 * switches the checks on. Refusals of server files are raised as ErroArquivoRecusado, while
 * RecusaArquivoVersao answers with a text.
 */
#include "engines/update/untAtualizacaoAssinada.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/app/untRelogio.h"
#include "base/database/untComandoParametrizado.h"
#include "base/database/untConexao.h"
#include "base/database/untTabelaPropria.h"
#include "engines/update/untClienteFtp.h"
#include "engines/update/untMIRAXUpdate.h"

#include <QFile>
#include <atomic>

namespace {
const QString kTabelaSequencia = QStringLiteral("UC_MANIFESTO_ATUALIZACAO");
// One row per folder, keyed by its text exactly as passed in: the same folder written with and
// without a final slash would keep two separate sequences. ConfereSequencia and RegistraSequencia
// must therefore be given the same spelling.
const QString kCriaTabelaSequencia =
    QStringLiteral("CREATE TABLE UC_MANIFESTO_ATUALIZACAO (\n"
                   "    PASTA_SERVIDOR VARCHAR(250) NOT NULL,\n"
                   "    SEQUENCIA      BIGINT NOT NULL,\n"
                   "    ASSINADO       TIMESTAMP,\n"
                   "    ACEITO         TIMESTAMP NOT NULL,\n"
                   "    CONSTRAINT PK_UC_MANIFESTO_ATUALIZACAO PRIMARY KEY (PASTA_SERVIDOR))");
// One statement, so that two terminals accepting at once keep the higher sequence.
const QString kRegistraSequencia = QStringLiteral(
    "MERGE INTO UC_MANIFESTO_ATUALIZACAO T USING (SELECT CAST(:PASTA AS VARCHAR(250)) AS PASTA, "
    "CAST(:SEQUENCIA AS BIGINT) AS SEQUENCIA, CAST(:ASSINADO AS TIMESTAMP) AS ASSINADO, "
    "CAST(:ACEITO AS TIMESTAMP) AS ACEITO FROM RDB$DATABASE) N ON (T.PASTA_SERVIDOR = N.PASTA) "
    "WHEN MATCHED AND T.SEQUENCIA < N.SEQUENCIA THEN UPDATE SET SEQUENCIA = N.SEQUENCIA, "
    "ASSINADO = N.ASSINADO, ACEITO = N.ACEITO WHEN NOT MATCHED THEN INSERT (PASTA_SERVIDOR, "
    "SEQUENCIA, ASSINADO, ACEITO) VALUES (N.PASTA, N.SEQUENCIA, N.ASSINADO, N.ACEITO)");

const QString kTabelaArquivos = QStringLiteral("UC_VERSAO_ASSINATURA");
// SEQUENCIA may be null here, unlike in the other table: null marks an archive stored without a
// manifest, and RecusaArquivoVersao depends on telling the two apart.
const QString kCriaTabelaArquivos =
    QStringLiteral("CREATE TABLE UC_VERSAO_ASSINATURA (\n"
                   "    ID_VERSAO INTEGER NOT NULL,\n"
                   "    VERSAO    VARCHAR(20),\n"
                   "    SHA256    CHAR(64) NOT NULL,\n"
                   "    SEQUENCIA BIGINT,\n"
                   "    CONSTRAINT PK_UC_VERSAO_ASSINATURA PRIMARY KEY (ID_VERSAO))");

// Shared by the whole process, and atomic so that concurrent calls of Obtem still log the warning
// once.
std::atomic<bool> g_AvisouSemAssinatura{false};

QList<TChavePublica> chavesConfiguradas() {
    QList<TChavePublica> chaves;
    const auto& textos = TConfiguracaoImplantacao::Atual().ChavePublicaAtualizacao;
    // Blank slots are skipped but still counted, so a key keeps the name of its setting: with slot
    // 1 blank and slot 2 filled, the list holds one key named ChavePublicaAtualizacao2.
    for (std::size_t i = 0; i < textos.size(); ++i)
        if (!textos[i].trimmed().isEmpty())
            chaves << TChavePublica::DeTexto(QStringLiteral("ChavePublicaAtualizacao%1").arg(i + 1),
                                             textos[i]);
    return chaves;
}

// A small file of the signed pair, read whole; its local copy goes at once.
QByteArray baixaInteiro(TClienteFtp& p_Ftp, const TMIRAXUpdate& p_Objeto,
                        const QString& p_Arquivo) {
    const QString caminho = AtualizacaoAssinada::CaminhoServidor(p_Objeto.FPASTA_FTP, p_Arquivo);
    // A negative size is taken as the file not being there, which gives the user a clear refusal
    // instead of a transfer error.
    if (p_Ftp.Size(p_Arquivo) < 0)
        throw ErroArquivoRecusado(caminho, QStringLiteral("o servidor não publica este arquivo, "
                                                          "e as atualizações devem ser assinadas"));
    const QString local = p_Objeto.FPASTA_UPDATE + p_Arquivo;
    // The destructor removes the local copy on every way out, also when Get or open fails. It is
    // declared before the QFile below, so the file is closed first and removed afterwards; Windows
    // would not delete it while open.
    struct TRemocao {
        QString Caminho;
        ~TRemocao() { QFile::remove(Caminho); }
    } remove{local};
    p_Ftp.Get(p_Arquivo, local, true);
    QFile arquivo(local);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroArquivoRecusado(caminho, QStringLiteral("a cópia baixada não pôde ser lida"));
    return arquivo.readAll();
}

// With keys set, a file is taken only after a search proved the manifest it is checked against.
const TEntradaManifesto& entrada(const TManifesto* p_Manifesto, const QString& p_Caminho) {
    // Reached with a null manifest when keys are set but the caller has none to offer; refusing
    // here keeps that case from passing as unsigned. The returned reference comes from the
    // manifest's own lookup, so the manifest must stay alive while it is used.
    if (!p_Manifesto)
        throw ErroArquivoRecusado(p_Caminho, QStringLiteral("nenhum manifesto assinado foi "
                                                            "conferido para esta atualização"));
    const TEntradaManifesto* e = p_Manifesto->Entrada(p_Caminho);
    if (!e)
        throw ErroArquivoRecusado(p_Caminho,
                                  QStringLiteral("o manifesto assinado não lista este arquivo"));
    return *e;
}

} // namespace

// Both texts go into one arg call, so a percent sign followed by a digit in a file name is not
// taken for a placeholder. The message is stored as UTF-8, which Texto decodes again.
ErroArquivoRecusado::ErroArquivoRecusado(const QString& p_Arquivo, const QString& p_Motivo)
    : std::runtime_error(QStringLiteral("Atualização recusada: o arquivo %1 do servidor de "
                                        "atualizações não confere com o manifesto assinado do "
                                        "fabricante.\rMotivo: %2.\rNada desta atualização foi "
                                        "aplicado.")
                             .arg(p_Arquivo, p_Motivo)
                             .toStdString()) {}

namespace AtualizacaoAssinada {
bool Exigida() {
    const auto& textos = TConfiguracaoImplantacao::Atual().ChavePublicaAtualizacao;
    // The same blank test as in chavesConfiguradas, so a true answer means that list has at least
    // one key. A setting holding only spaces counts as no key.
    return std::any_of(textos.begin(), textos.end(),
                       [](const QString& t) { return !t.trimmed().isEmpty(); });
}

std::shared_ptr<const TManifesto> Obtem(TClienteFtp& p_Ftp, const TMIRAXUpdate& p_Objeto) {
    const QString caminho = CaminhoServidor(p_Objeto.FPASTA_FTP, TManifesto::kArquivo);
    if (!Exigida()) {
        // exchange returns the former value, so only the first caller sees false and writes the
        // line.
        if (!g_AvisouSemAssinatura.exchange(true))
            GravaLog(QStringLiteral("As atualizações não são assinadas: nenhuma chave pública do "
                                    "fabricante (ChavePublicaAtualizacao1 a %1) está configurada, "
                                    "e os arquivos do servidor são aceitos sem conferência.")
                         .arg(TConfiguracaoImplantacao::kChavesPublicasAtualizacao));
        return nullptr;
    }
    // The manifest and its signature are proved as the exact bytes downloaded. An ErroManifesto
    // becomes a refusal naming the manifest's path, while a refusal from baixaInteiro passes
    // through unchanged and so can name the signature file instead.
    try {
        const QList<TChavePublica> chaves = chavesConfiguradas();
        const QByteArray manifesto = baixaInteiro(p_Ftp, p_Objeto, TManifesto::kArquivo);
        const QByteArray assinatura = baixaInteiro(p_Ftp, p_Objeto, TManifesto::kArquivoAssinatura);
        return std::make_shared<const TManifesto>(
            Assinatura::Confere(manifesto, assinatura, chaves));
    } catch (const ErroManifesto& e) {
        throw ErroArquivoRecusado(caminho, QString::fromUtf8(e.what()));
    }
}

QString CaminhoServidor(const QString& p_Pasta, const QString& p_Arquivo) {
    return p_Pasta.endsWith(u'/') ? p_Pasta + p_Arquivo : p_Pasta + u'/' + p_Arquivo;
}

void Baixa(TClienteFtp& p_Ftp, const TManifesto* p_Manifesto, const QString& p_Pasta,
           const QString& p_Arquivo, const QString& p_Local) {
    // Both conditions are needed: a null manifest with keys set must go on to entrada and be
    // refused, and a manifest that was handed in is applied even if no key is configured.
    if (!p_Manifesto && !Exigida()) {
        p_Ftp.Get(p_Arquivo, p_Local, true);
        return;
    }
    // The manifest's size and hash decide while the bytes arrive; a file that differs never
    // takes the place of the copy there.
    const QString caminho = CaminhoServidor(p_Pasta, p_Arquivo);
    const TEntradaManifesto& esperada = entrada(p_Manifesto, caminho);
    try {
        p_Ftp.Get(p_Arquivo, p_Local, true, {esperada.Tamanho, esperada.Sha256});
    } catch (const ErroArquivoDiferente& e) {
        throw ErroArquivoRecusado(caminho, e.NoTamanho()
                                               ? QStringLiteral("o tamanho difere do manifesto")
                                               : QStringLiteral("o SHA-256 difere do manifesto"));
    }
}

void Confere(const TManifesto* p_Manifesto, const QString& p_Pasta, const QString& p_Arquivo,
             const QString& p_Local) {
    if (!p_Manifesto && !Exigida())
        return;
    const QString caminho = CaminhoServidor(p_Pasta, p_Arquivo);
    // entrada raises for a missing manifest or an unlisted file; otherwise DiferencaDoManifesto
    // gives the reason as text, empty when the local file matches.
    const QString diferenca = DiferencaDoManifesto(entrada(p_Manifesto, caminho), p_Local);
    if (!diferenca.isEmpty())
        throw ErroArquivoRecusado(caminho, diferenca);
}

std::optional<qint64> SequenciaAceita(TSQLConnection& p_Conexao, const QString& p_Pasta) {
    // A database that never accepted a manifest may not have the table yet. That counts as no
    // sequence, just like a folder without a row, and reading does not create the table.
    if (!ExisteTabela(p_Conexao, kTabelaSequencia))
        return std::nullopt;
    TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT SEQUENCIA FROM UC_MANIFESTO_ATUALIZACAO "
                                                 "WHERE PASTA_SERVIDOR = :PASTA"));
    consulta.ParamByName(QStringLiteral("PASTA"), p_Pasta);
    consulta.Open();
    if (consulta.Eof())
        return std::nullopt;
    return consulta.FieldByName(QStringLiteral("SEQUENCIA")).toLongLong();
}

void ConfereSequencia(TSQLConnection& p_Conexao, const QString& p_Pasta,
                      const TManifesto& p_Manifesto) {
    const std::optional<qint64> aceita = SequenciaAceita(p_Conexao, p_Pasta);
    // Only a lower sequence is refused. With 7 accepted, 7 passes again, so the same update can be
    // repeated or finished on another terminal, while 6 is refused.
    if (aceita && p_Manifesto.Sequencia < *aceita)
        throw ErroArquivoRecusado(CaminhoServidor(p_Pasta, TManifesto::kArquivo),
                                  QStringLiteral("o manifesto tem a sequência %1, anterior à %2 "
                                                 "já aceita por este banco de dados (um manifesto "
                                                 "antigo reapresentado)")
                                      .arg(p_Manifesto.Sequencia)
                                      .arg(*aceita));
}

void RegistraSequencia(TSQLConnection& p_Conexao, const QString& p_Pasta,
                       const TManifesto& p_Manifesto) {
    GaranteTabela(p_Conexao, kTabelaSequencia, kCriaTabelaSequencia);
    // A stored sequence equal to or above the new one leaves the row untouched: with 7 stored and
    // 7 arriving, the row matches but 7 < 7 fails, so ACEITO keeps the time of the first
    // acceptance. The signing time is converted to local time to agree with the local clock, as
    // the column holds no time zone.
    ExecutaComandoNoBanco(
        kRegistraSequencia,
        {{QStringLiteral("PASTA"), p_Pasta},
         {QStringLiteral("SEQUENCIA"), p_Manifesto.Sequencia},
         {QStringLiteral("ASSINADO"), AoSegundo(p_Manifesto.Assinado.toLocalTime())},
         {QStringLiteral("ACEITO"), AoSegundo(Relogio::agora())}},
        p_Conexao);
}

void GaranteTabelaArquivos(TSQLConnection& p_Conexao) {
    GaranteTabela(p_Conexao, kTabelaArquivos, kCriaTabelaArquivos);
}

void RegistraArquivoVersao(TSQLConnection& p_Conexao, int p_IdVersao, const QString& p_Versao,
                           const QString& p_Sha256, std::optional<qint64> p_Sequencia) {
    // MATCHING on the id keeps one row per version row, so storing another archive there replaces
    // the former hash and sequence together.
    TSQLQuery comando(p_Conexao, QStringLiteral("UPDATE OR INSERT INTO UC_VERSAO_ASSINATURA "
                                                "(ID_VERSAO, VERSAO, SHA256, SEQUENCIA) VALUES "
                                                "(:ID_VERSAO, :VERSAO, :SHA256, :SEQUENCIA) "
                                                "MATCHING (ID_VERSAO)"));
    comando.ParamByName(QStringLiteral("ID_VERSAO"), p_IdVersao);
    comando.ParamByName(QStringLiteral("VERSAO"), p_Versao);
    comando.ParamByName(QStringLiteral("SHA256"), p_Sha256);
    // An empty QVariant writes NULL, which also wipes the sequence of an earlier signed archive in
    // the same row. Once keys are set, RecusaArquivoVersao refuses such a row.
    comando.ParamByName(QStringLiteral("SEQUENCIA"),
                        p_Sequencia ? QVariant::fromValue(*p_Sequencia) : QVariant());
    comando.ExecSQL();
}

QString RecusaArquivoVersao(TSQLConnection& p_Conexao, const QString& p_Executavel,
                            const QString& p_Versao, const QString& p_Sha256) {
    if (!Exigida())
        return QString();
    // One text serves each case in which nothing vouches for the archive; a hash that differs gets
    // its own text below.
    const QString naoConferido =
        QStringLiteral("O arquivo da versão %1 gravado no banco de dados não foi conferido com o "
                       "manifesto assinado do fabricante.")
            .arg(p_Versao);
    const TAberturaConexao aberta(p_Conexao);
    if (!ExisteTabela(p_Conexao, kTabelaArquivos))
        return naoConferido;
    TSQLQuery consulta(p_Conexao,
                       QStringLiteral("SELECT A.VERSAO, A.SHA256, A.SEQUENCIA FROM UC_VERSAO V "
                                      "JOIN UC_MODULOS M ON (V.UC_IDMODULO = M.UC_IDMODULO) JOIN "
                                      "UC_VERSAO_ASSINATURA A ON (A.ID_VERSAO = V.ID_VERSAO) "
                                      "WHERE M.NOMEEXECUTAVEL = :EXECUTAVEL"));
    consulta.ParamByName(QStringLiteral("EXECUTAVEL"), p_Executavel);
    consulta.Open();
    // The inner joins give no row when the executable is unknown or its version has no signature
    // record. A null sequence means stored unsigned, and another VERSAO means the record belongs
    // to a different release than the one about to be unpacked.
    if (consulta.Eof() || consulta.FieldByName(QStringLiteral("SEQUENCIA")).isNull() ||
        consulta.FieldByName(QStringLiteral("VERSAO")).toString().trimmed() != p_Versao)
        return naoConferido;
    // The comparison is case-sensitive, so the hex passed here must use the same letter case as
    // the hex given to RegistraArquivoVersao.
    if (consulta.FieldByName(QStringLiteral("SHA256")).toString().trimmed() != p_Sha256)
        return QStringLiteral("O arquivo da versão %1 gravado no banco de dados não é o que o "
                              "manifesto assinado garantiu (o SHA-256 difere).")
            .arg(p_Versao);
    return QString();
}
} // namespace AtualizacaoAssinada
