#pragma once

#include "update/untListaLogAtualizacao.h"

#include <QString>

// The backup that must precede a database update: a full backup of the main database through
// the full backup engine (the service manager writes it into the suite's folder on the server,
// the engine copies it whole into p_PastaUpdate), then named after the version the update
// starts from: MIRAX_ANTES_ATUALIZACAO_1_4_27.FBK. The log list and the log name it. Answers
// the file's path; empty when no complete backup is there, after telling the user that the
// update was not started.
QString BackupAntesDaAtualizacao(const QString& p_VersaoAtual, const QString& p_PastaUpdate,
                                 TListaLogAtualizacao& p_Log);

// The name of that backup for the version p_VersaoAtual.
QString NomeBackupAntesDaAtualizacao(const QString& p_VersaoAtual);
