/*
 * Moves packets into the peer's queue, decides which actors belong to the connection through their
 * owner chain, and limits how often warnings about the peer are logged.
 */
#include "Net/Driver/NetConnection.h"

#include "Core/HAL/PlatformTime.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/PlayerController.h"

void UNetConnection::SwitchController(APlayerController* PC)
{
	Super::SwitchController(PC);
	OwningActor = PC;
}

bool UNetConnection::ShouldLogPeerWarning(int32& OutSuppressed)
{
	const double Now = FPlatformTime::Seconds();
	// The window opens with a call, not on a fixed clock. With 25 calls in one window, 10 are
	// logged and 15 counted; the first call of the next window is logged with OutSuppressed 15.
	if (PeerWarningWindowStart < 0.0 || Now - PeerWarningWindowStart >= 1.0)
	{
		PeerWarningWindowStart = Now;
		PeerWarningsInWindow = 0;
	}
	if (PeerWarningsInWindow >= MaxPeerWarningsPerSecond)
	{
		++SuppressedPeerWarnings;
		return false;
	}
	++PeerWarningsInWindow;
	OutSuppressed = SuppressedPeerWarnings;
	SuppressedPeerWarnings = 0;
	return true;
}

bool UNetConnection::IsOwnerOf(const AActor* Actor) const
{
	const AActor* Owning = OwningActor.Get();
	if (!Owning)
	{
		return false;
	}
	// Owner chains are short; the bound only guards against a cycle.
	for (int32 Depth = 0; Actor && Depth < 64; ++Depth, Actor = Actor->GetOwner())
	{
		if (Actor == Owning)
		{
			return true;
		}
	}
	return false;
}

void UNetConnection::InitConnection(UNetDriver* InDriver, UNetConnection* InPeer)
{
	Driver = InDriver;
	Peer = InPeer;
}

void UNetConnection::SendPacket(const TArray<uint8>& Packet)
{
	UNetConnection* Remote = Peer.Get();
	if (bClosed || !Remote || Remote->bClosed)
	{
		return;
	}
	++NumPacketsSent;
	NumBytesSent += Packet.Num();
	Remote->Incoming.Add(Packet);
}

TArray<TArray<uint8>> UNetConnection::TakeIncomingPackets()
{
	// The queue is taken whole, so packets that arrive while these are handled wait for the next
	// call.
	TArray<TArray<uint8>> Packets = MoveTemp(Incoming);
	Incoming.Reset();
	return Packets;
}

void UNetConnection::Close()
{
	bClosed = true;
	Incoming.Reset();
	ActorChannels.Empty();
}
