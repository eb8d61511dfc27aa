#include "platform/linux/VELinuxSoundPlayer.h"

#include <QApplication>
#include <QFileInfo>
#include <canberra.h>

VELinuxSoundPlayer::~VELinuxSoundPlayer()
{
    dropContext();
}

ca_context* VELinuxSoundPlayer::context()
{
    if (mContext)
        return mContext;
    ca_context* created = nullptr;
    if (ca_context_create(&created) != CA_SUCCESS || !created)
        return nullptr;
    ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "Velmora", CA_PROP_APPLICATION_ID,
                            "com.Corvane.Velmora", nullptr);
    if (ca_context_open(created) != CA_SUCCESS) {
        ca_context_destroy(created);
        return nullptr;
    }
    mContext = created;
    return mContext;
}

void VELinuxSoundPlayer::dropContext()
{
    if (mContext)
        ca_context_destroy(mContext);
    mContext = nullptr;
}

bool VELinuxSoundPlayer::play(const char* firstKey, const char* firstValue, const char* secondKey,
                              const char* secondValue)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        ca_context* ctx = context();
        if (!ctx)
            return false;
        const int result =
            ca_context_play(ctx, 0, firstKey, firstValue, secondKey, secondValue, CA_PROP_MEDIA_ROLE, "event", nullptr);
        if (result == CA_SUCCESS)
            return true;
        // A sound server that went away leaves a dead connection: make a new one once.
        if (result != CA_ERROR_DISCONNECTED && result != CA_ERROR_STATE && result != CA_ERROR_IO)
            return false;
        dropContext();
    }
    return false;
}

bool VELinuxSoundPlayer::playFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const QByteArray name = QFile::encodeName(info.completeBaseName());
    return play(CA_PROP_MEDIA_FILENAME, file.constData(), CA_PROP_MEDIA_NAME, name.constData());
}

bool VELinuxSoundPlayer::playEventSound(const QString& eventId)
{
    const QByteArray id = eventId.toUtf8();
    return !id.isEmpty() && play(CA_PROP_EVENT_ID, id.constData(), CA_PROP_EVENT_DESCRIPTION, id.constData());
}

void VELinuxSoundPlayer::beep()
{
    if (play(CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Bell"))
        return;
    // No sound theme with a bell: the display's bell.
    QApplication::beep();
}
