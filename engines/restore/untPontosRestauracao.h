#pragma once

#include "engines/backup/untHistoricoBackup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The backups a database can be brought back from, found from the files themselves (the
// weekday files, the pre-update backups, the incremental chains of today and of OLD) and told
// apart by what the backup history recorded of them. No file is opened or changed here.

enum class TTipoPonto { Completo, AntesDaAtualizacao, Incremental };

// Which of the program's folders holds the point: two copies of one backup differ only there.
enum class TLocalPonto { Destino, PastaServidor, PastaUpdate, CadeiaDoDia, CadeiaAnterior };

struct TPontoRestauracao {
    TTipoPonto Tipo = TTipoPonto::Completo;
    TLocalPonto Local = TLocalPonto::Destino;
    // The point's own file: the backup, or the chain's file of this level. It names the point
    // on the command line.
    QString Arquivo;
    // What the restore reads: the backup alone, or the chain's files from level 0 up to this
    // level, by the names the chain gives them (a missing one is found at the restore).
    QStringList Arquivos;
    int Nivel = 0; // of a chain
    QDateTime Momento;
    qint64 Tamanho = 0; // of the files read, those present
    bool NoHistorico = false;
    bool Verificado = false;
    std::optional<int> Tabelas;
    std::optional<qint64> Registros;

    // "Backup completo", "Backup antes da atualização", "Incremental nível 2".
    QString TextoTipo() const;
    // "Destino", "Pasta do servidor", "Antes da atualização", "Cadeia do dia",
    // "Cadeia anterior (OLD)".
    QString TextoLocal() const;
    // "verificado: 12 tabelas, 3.000 registros", "não verificado", "fora do histórico".
    QString TextoVerificacao() const;
    // Its two parts: "verificado", "não verificado", "fora do histórico", "cadeia de 3 arquivos";
    // "12 tabelas, 3.000 registros" for a verified one, empty otherwise.
    QString TextoSituacao() const;
    QString TextoContagem() const;
};

// Where the program writes the backups of one database.
struct TOrigemPontos {
    QStringList PastasDestino; // the slots' destination folders
    QString PastaServidor;     // the suite folder on the server, where each backup is made first
    QString NomeBaseCompleto;  // "MIRAX": the weekday files are MIRAX_SEG.FBK ... MIRAX_DOM.FBK
    QString PastaUpdate;       // MIRAX_ANTES_ATUALIZACAO_<versão>.FBK
    QString PastaIncremental;  // today's chain; the previous one in its OLD folder
    QString NomeBaseIncremental;
};

// Every point, newest first. A full backup is matched to the history's successful run of the
// same size whose time covers the file's last change; one matched nowhere is listed all the
// same, as outside the history.
std::vector<TPontoRestauracao> CatalogaPontos(const TOrigemPontos& p_Origem,
                                              const std::vector<TExecucaoBackup>& p_Historico);

// The point whose own file is p_Arquivo (compared as absolute paths).
std::optional<TPontoRestauracao> PontoDoArquivo(const std::vector<TPontoRestauracao>& p_Pontos,
                                                const QString& p_Arquivo);
