#include "engine/net/zNet.h"

#include "engine/net/zNetMessage.h"
#include "engine/net/zNetSession.h"

zCNet* znet = nullptr;

zCNetMessageQueue zCNet::sendQueue[zNET_QUEUES];
zCNetMessageQueue zCNet::recvQueue[zNET_QUEUES];
zCNetMessage* zCNet::msgPtr = nullptr;
int zCNet::lockQueues = 0;
zTNetAcceptCallback zCNet::connectCallback = nullptr;
zNET_HANDLE zCNet::handle_stream_listen = nullptr;
zNET_HANDLE zCNet::handle_dgram_listen = nullptr;
int zCNet::sendStamps[256] = {};
int zCNet::recvStamps[256] = {};
std::uint8_t zCNet::transferBuffer[zNET_TRANSFER_SIZE] = {};

zCNet::zCNet(std::uint16_t addressType) : zCNet(new zCNetSession(addressType)) {}
zCNet::zCNet(zCNetSession* ownedSession) : session(ownedSession) {}
zCNet::~zCNet() { delete session; }
int zCNet::NetReset() { return 0; }
int zCNet::NetReset(int) { return 0; }
zTNetAddress* zCNet::GetLocalAddress() { return nullptr; }
int zCNet::StreamListen(zTNetAcceptCallback) { return 0; }
int zCNet::StreamConnect(zCNetHost&) { return zNET_RESULT_NO_STREAM; }
int zCNet::StreamDisconnect(zCNetHost&) { return 0; }
int zCNet::MsgPut(zCNetMessage*) { return 0; }
int zCNet::MsgSendFromQueue() { return zNET_RESULT_NOTHING; }
int zCNet::HandleSending() { return zNET_RESULT_NOTHING; }
int zCNet::MsgGet(zCNetMessage*& m, std::uint8_t) { m = nullptr; return 0; }
int zCNet::MsgRecvToQueue() { return zNET_RESULT_NOTHING; }
int zCNet::HandleReceiving() { return zNET_RESULT_NOTHING; }
int zCNet::Handle() { return zNET_RESULT_NOTHING; }
int zCNet::MsgGetFromStream(zCPlayerInfo*, zCNetMessage*& m) { m = nullptr; return 0; }
int zCNet::WaitForStreamMessage(zCPlayerInfo*, zCNetMessage*& m) { m = nullptr; return 0; }
int zCNet::Send(zCNetMessage*) { return 0; }
int zCNet::DGramWriteMessage(zCNetMessage*) { return 0; }
int zCNet::DGramWriteToPlayer(zCNetMessage*, zCPlayerInfo*) { return 0; }
int zCNet::DGramWriteToGroup(zCNetMessage*, zCPlayerGroup*) { return 0; }
int zCNet::DGramRead(zCNetMessage*& m) { m = nullptr; return 0; }
int zCNet::StreamWriteMessage(zCNetMessage*) { return 0; }
int zCNet::StreamWriteToPlayer(const void*, int, zCPlayerInfo*) { return 0; }
int zCNet::StreamWriteToGroup(const void*, int, zCPlayerGroup*) { return 0; }
int zCNet::StreamRead(zCNetMessage*& m, zCPlayerInfo*) { m = nullptr; return 0; }
int zCNet::StreamReadFromPlayer(void*, int, zCPlayerInfo*, zTNetStreamReadMode) { return 0; }
int zCNet::StreamWriteFile(zCNetMessage*) { return 0; }
int zCNet::StreamReadFile(zCNetMessage*, zCPlayerInfo*) { return 0; }
int zCNet::ApplyTimestamp(zCNetMessage*, int) { return 0; }
int zCNet::CheckTimestamp(zCNetMessage*, int) { return 0; }
int zCNet::ReceiveStep() { return zNET_RESULT_NOTHING; }
int zCNet::SendStep(bool) { return zNET_RESULT_NOTHING; }
bool zCNet::WaitForUnlock() { return true; }
void zCNet::CloseSockets() {}
