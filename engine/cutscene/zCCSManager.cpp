#include "engine/cutscene/zCCSManager.h"

#include "engine/cutscene/zCCSProps.h"

zCEventMessage* zCCSManager::CreateMessage(int) {
    return nullptr;
}

zCEventMessage* zCCSManager::CreateOuMessage() {
    return nullptr;
}

zCCSProps* zCCSManager::CreateProperties() {
    return new zCCSProps;
}
