#pragma once

#include "engines/update/untListaLogAtualizacao.h"

#include <QString>
#include <QStringList>

class TBackUp;

// The backup that must precede a database update: a full backup of the main database through
// p_Motor, the full backup engine the scheduler uses, with its settings (the service manager writes
// it into the suite's folder on the server, the engine copies it whole into p_PastaUpdate), then
// named after the version the update starts from: MIRAX_ANTES_ATUALIZACAO_1_4_27.FBK. The log list
// and the log name it. Once it is verified by its restore, only the newest BackupsAntesAtualizacao
// (a deployment setting) of these backups stay in the folder. Answers the file's path; empty when
// no complete backup is there, after telling the user that the update was not started (also
// when the start-up has made no engine yet: p_Motor null).
QString BackupAntesDaAtualizacao(TBackUp* p_Motor, const QString& p_VersaoAtual,
                                 const QString& p_PastaUpdate, TListaLogAtualizacao& p_Log);

// The name of that backup for the version p_VersaoAtual.
QString NomeBackupAntesDaAtualizacao(const QString& p_VersaoAtual);

// The backups of p_Pasta made before updates beyond the newest p_Manter, which always count
// p_Novo (the one just made; at least it stays). Newest by the version their names carry,
// under the suite's version rule: the database only moves to a version that rule calls newer,
// so it orders them as the updates ran, whatever times a copy or restore of the folder gave
// the files. A name that carries no version is not one of them and stays.
QStringList BackupsAntesDaAtualizacaoExcedentes(const QString& p_Pasta, const QString& p_Novo,
                                                int p_Manter);
