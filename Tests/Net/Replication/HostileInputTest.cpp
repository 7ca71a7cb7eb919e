/*
 * Feeds hand-built byte packets to a two-client loopback session and checks that server and client
 * refuse what breaks the rules, log it and then carry on. Packets are built from the inside out:
 * arguments go into a call body, and the body goes into a typed, length-prefixed message.
 * FHostileSession gives each client one actor on the server, and SendFromClient0 hands bytes
 * straight to the server driver, so their effect can be read without a tick. Property changes and
 * calls made through a replica still need Session.Tick to cross.
 */
#include "Core/Logging/LogCapture.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/Math/RandomStream.h"
#include "Net/Driver/NetConnection.h"
#include "Net/NetLog.h"
#include "Net/Replication/NetTestTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// A packet is a run of such messages, each a type byte, a length and then the body. Tests join
	// several by appending their bytes.
	TArray<uint8> Message(ENetMessageType Type, const FNetWriter& Body)
	{
		FNetWriter Packet;
		Packet.WriteUInt8(uint8(Type));
		Packet.WriteBlock(Body.GetBytes());
		return Packet.TakeBytes();
	}

	// The arguments form a block of their own inside the body, so the receiver can tell missing or
	// left-over argument bytes from the end of the message.
	TArray<uint8> ServerCallPacket(uint32 NetId, const TCHAR* Function, const FNetWriter& Arguments)
	{
		FNetWriter Body;
		Body.WriteUInt32(NetId);
		Body.WriteString(Function);
		Body.WriteBlock(Arguments.GetBytes());
		return Message(ENetMessageType::RemoteCall, Body);
	}

	FNetWriter IntArgument(int32 Value)
	{
		FNetWriter Writer;
		Writer.WriteInt32(Value);
		return Writer;
	}

	// Mine belongs to client 0 and Theirs to client 1; the ownership check on server calls is
	// tested against this split.
	struct FHostileSession
	{
		FNetTestSession Session{2};
		ANetTestActor* Mine = nullptr;
		ANetTestActor* Theirs = nullptr;

		FHostileSession()
		{
			Mine = Session.Server()->SpawnActor<ANetTestActor>();
			Theirs = Session.Server()->SpawnActor<ANetTestActor>();
			// Three slots make 0 to 2 the indices that ServerPickSlot_Validate accepts. The values
			// 10 to 30 play no part, because PickedSlots records the index.
			Mine->Slots = {10, 20, 30};
			Theirs->Slots = {10, 20, 30};
			Session.Connection(0)->SetOwningActor(Mine);
			Session.Connection(1)->SetOwningActor(Theirs);
			// Lets the spawned actors reach the clients, so that net ids and replicas exist before
			// a test uses them.
			Session.Tick();
		}
		uint32 IdOf(const UObject* Object) { return Session.Net().GetServerDriver()->GetNetIdForObject(Object); }
		// Bytes as client 0 would put them on the wire, read by the server at once.
		void SendFromClient0(const TArray<uint8>& Packet)
		{
			UNetDriver* Server = Session.Net().GetServerDriver();
			Server->ReceivePacket(Session.Connection(0), Packet);
		}
	};
}

// The calls go through the ordinary stub on client 0's replica. Slots is not a replicated
// property, so the replica's array is empty; that index 1 gets through shows that the server's own
// array decides.
TEST(HostileInput, OutOfRangeIndexIsRefusedByValidation)
{
	FHostileSession Hostile;
	FScopedLogCapture Capture(false);
	ANetTestActor* MyCopy = Hostile.Session.ReplicaOf<ANetTestActor>(Hostile.Mine, 0);
	// 3 is the first index past the three slots, -1 lies below the range and 1 << 30 far above it.
	// The valid call comes last to show that refusals do not block later calls.
	for (int32 Index : {3, -1, 1 << 30})
	{
		MyCopy->ServerPickSlot(Index);
	}
	MyCopy->ServerPickSlot(1);
	Hostile.Session.Tick();
	EXPECT_EQ(Hostile.Mine->PickedSlots, TArray<int32>({1}));
	EXPECT_EQ(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning, TEXT("failed validation")), 3);
}

// The arguments are ones that would take effect if the call ran: slot 0 exists on Theirs, and
// level 50 differs from the default 0. The refusal therefore has to come from ownership, which for
// a component is that of its actor.
TEST(HostileInput, ServerCallOnAnotherPlayersObjectIsRefused)
{
	FHostileSession Hostile;
	FScopedLogCapture Capture(false);
	// Client 0 forges a call on client 1's actor and on its component.
	Hostile.SendFromClient0(ServerCallPacket(Hostile.IdOf(Hostile.Theirs), TEXT("ServerPickSlot"), IntArgument(0)));
	Hostile.SendFromClient0(ServerCallPacket(Hostile.IdOf(Hostile.Theirs->Component), TEXT("ServerSetLevel"), IntArgument(50)));
	EXPECT_TRUE(Hostile.Theirs->PickedSlots.IsEmpty());
	EXPECT_EQ(Hostile.Theirs->Component->Level, 0);
	EXPECT_EQ(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning, TEXT("does not own")), 2);

	// Client calls and multicasts cannot be triggered from a client either.
	FNetWriter Text;
	Text.WriteString(TEXT("spoof"));
	// Client 0 owns Mine and the arguments fit the signatures, so only the kind of function is
	// left as a ground for refusal.
	Hostile.SendFromClient0(ServerCallPacket(Hostile.IdOf(Hostile.Mine), TEXT("MulticastPing"), IntArgument(1)));
	Hostile.SendFromClient0(ServerCallPacket(Hostile.IdOf(Hostile.Mine), TEXT("ClientMessage"), Text));
	EXPECT_TRUE(Hostile.Mine->Pings.IsEmpty());
	EXPECT_TRUE(Hostile.Mine->ClientMessages.IsEmpty());
	EXPECT_EQ(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning, TEXT("not a server call")), 2);
}

TEST(HostileInput, MalformedPacketsAreDroppedWithALogLine)
{
	FHostileSession Hostile;
	const uint32 MyId = Hostile.IdOf(Hostile.Mine);

	// Five argument bytes where ServerPickSlot reads four: the int is complete, but one byte is
	// left over.
	FNetWriter Trailing = IntArgument(1);
	Trailing.WriteUInt8(0xee);
	// A property update for one object: its id, a count of one, the property's index, then the
	// value as a block.
	FNetWriter Properties;
	Properties.WriteUInt32(MyId);
	Properties.WriteUInt16(1);
	Properties.WriteUInt16(0);
	Properties.WriteBlock(IntArgument(100).GetBytes());
	FNetWriter Spawn;
	Spawn.WriteUInt32(999);
	Spawn.WriteString(TEXT("NetTestActor"));
	TArray<uint8> Truncated = ServerCallPacket(MyId, TEXT("ServerPickSlot"), IntArgument(1));
	// Cuts the last two bytes of the int argument, while the length written at the front still
	// promises the whole body.
	Truncated.SetNum(Truncated.Num() - 2);
	TArray<uint8> BadLength = ServerCallPacket(MyId, TEXT("ServerPickSlot"), IntArgument(1));
	// Byte 0 is the message type, so byte 1 belongs to the body length, which now claims more than
	// the packet holds.
	BadLength[1] = 0xff;

	struct FCase
	{
		const char* Label;
		TArray<uint8> Packet;
	};
	const TArray<FCase> Cases = {
		{"truncated arguments", Truncated},
		{"message length past the end", BadLength},
		{"argument bytes left over", ServerCallPacket(MyId, TEXT("ServerPickSlot"), Trailing)},
		{"missing arguments", ServerCallPacket(MyId, TEXT("ServerPickSlot"), FNetWriter())},
		{"property update from a client", Message(ENetMessageType::Properties, Properties)},
		{"actor spawn from a client", Message(ENetMessageType::SpawnActor, Spawn)},
		{"unknown message type", {200, 0, 0, 0, 0}},
		{"a single stray byte", {7}},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh capture for each case, so the expected count of 1 belongs to this packet alone.
		FScopedLogCapture Capture(false);
		Hostile.SendFromClient0(Case.Packet);
		EXPECT_EQ(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning, TEXT("Dropped a malformed packet")), 1)
			<< Case.Label;
	}
	// None of the dropped packets may leave a trace: no slot picked, no health written, and still
	// just the two actors from the fixture.
	EXPECT_TRUE(Hostile.Mine->PickedSlots.IsEmpty());
	EXPECT_EQ(Hostile.Mine->Health, 0);
	EXPECT_EQ(FNetTestSession::CountActors<ANetTestActor>(Hostile.Session.Server()), 2);

	// A good call after the bad ones still works; and one bad message drops the rest of its packet.
	TArray<uint8> Good = ServerCallPacket(MyId, TEXT("ServerPickSlot"), IntArgument(2));
	Hostile.SendFromClient0(Good);
	TArray<uint8> GoodThenBad = ServerCallPacket(MyId, TEXT("ServerPickSlot"), IntArgument(0));
	// In the middle of a packet the cut message takes its two missing bytes from the start of the
	// next one, so what follows no longer lines up with message boundaries. That is why the
	// trailing call for slot 2 must not run, and PickedSlots ends as 2 (from the single good
	// packet) and 0.
	GoodThenBad.Append(Truncated);
	GoodThenBad.Append(Good);
	FScopedLogCapture Capture(false);
	Hostile.SendFromClient0(GoodThenBad);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::NoLogging, TEXT("Dropped a malformed packet")), 1);
	EXPECT_EQ(Hostile.Mine->PickedSlots, TArray<int32>({2, 0}));
}

// Function names come from the peer and end up in the log, so the test covers their escaping,
// their length and the number of lines they can cause.
TEST(HostileInput, ForgedCallNamesAreQuotedBoundedAndRateLimited)
{
	FHostileSession Hostile;
	const uint32 MyId = Hostile.IdOf(Hostile.Mine);
	const FName Category(LogNet.GetCategoryName());
	{
		FScopedLogCapture Capture(false);
		// A name that would forge a second log line, and one far longer than any function name.
		Hostile.SendFromClient0(ServerCallPacket(MyId, TEXT("Fake\nLogKestrune: Error: the server is on fire\r'"), IntArgument(1)));
		Hostile.SendFromClient0(ServerCallPacket(MyId, *FString(std::string(900, 'A')), IntArgument(1)));
		ASSERT_EQ(Capture.Count(Category, ELogVerbosity::Warning, TEXT("Refused remote call")), 2);
		// Line feed, carriage return and quote come out as \x0a, \x0d and \x27. The name stays on
		// one line and cannot end its own quotes early.
		EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Warning,
					  TEXT("Refused remote call 'Fake\\x0aLogKestrune: Error: the server is on fire\\x0d\\x27' on ")),
			1);
		// Of the 900 bytes, 64 are printed, followed by the full size. The search for 65 letters
		// in a row then makes sure that no other line has a longer piece.
		EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Warning, *FString(std::string("'") + std::string(64, 'A') + "'... (900 bytes) on ")), 1);
		EXPECT_FALSE(Capture.Contains(*FString(std::string(65, 'A'))));
	}

	// A flood of refused calls logs a bounded number of warnings; the rest are counted and reported
	// with the next warning once the second is over.
	Hostile.Session.Tick();
	// Waits out the one-second window, so that the two warnings above do not count against the
	// flood's allowance.
	FPlatformProcess::Sleep(1.05f);
	{
		FScopedLogCapture Capture(false);
		// The loop has to finish within one window; a second window would allow further warnings
		// and raise the count.
		for (int32 Call = 0; Call < 1000; ++Call)
		{
			Hostile.SendFromClient0(ServerCallPacket(MyId, TEXT("NoSuchCall"), IntArgument(Call)));
		}
		EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Warning, TEXT("Refused remote call")), UNetConnection::MaxPeerWarningsPerSecond);
		// The other client's warnings are its own.
		Hostile.Session.Net().GetServerDriver()->ReceivePacket(Hostile.Session.Connection(1),
			ServerCallPacket(MyId, TEXT("NoSuchCall"), IntArgument(0)));
		EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Warning, TEXT("Refused remote call")), UNetConnection::MaxPeerWarningsPerSecond + 1);
	}
	FPlatformProcess::Sleep(1.05f);
	FScopedLogCapture Capture(false);
	Hostile.SendFromClient0(ServerCallPacket(MyId, TEXT("NoSuchCall"), IntArgument(0)));
	// The flood made 1000 refused calls and logged MaxPeerWarningsPerSecond of them, so the
	// difference is what this first warning after the pause reports.
	EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Warning,
				  *FString::Printf(TEXT("(%d more warnings about this connection were not logged)"), 1000 - UNetConnection::MaxPeerWarningsPerSecond)),
		1);
	// The calls that are real still run.
	Hostile.SendFromClient0(ServerCallPacket(MyId, TEXT("ServerPickSlot"), IntArgument(2)));
	EXPECT_EQ(Hostile.Mine->PickedSlots, TArray<int32>({2}));
}

// ServerSetMode has no _Validate method, so a bad value must be refused while the arguments are
// decoded. The enum travels as an int64, which leaves room for a number such as 99 that
// ENetTestMode does not have.
TEST(HostileInput, EnumArgumentOutsideItsValuesIsRefused)
{
	FHostileSession Hostile;
	const uint32 MyId = Hostile.IdOf(Hostile.Mine);
	auto ModeArgument = [](int64 Value) {
		FNetWriter Writer;
		Writer.WriteValue(Value);
		return Writer;
	};
	FScopedLogCapture Capture(false);
	Hostile.SendFromClient0(ServerCallPacket(MyId, TEXT("ServerSetMode"), ModeArgument(99)));
	EXPECT_EQ(Hostile.Mine->Mode, ENetTestMode::Idle);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning, TEXT("is not a value of")), 1);
	Hostile.SendFromClient0(ServerCallPacket(MyId, TEXT("ServerSetMode"), ModeArgument(int64(ENetTestMode::Fly))));
	EXPECT_EQ(Hostile.Mine->Mode, ENetTestMode::Fly);

	// And the value replicates back as an enum.
	Hostile.Session.Tick();
	EXPECT_EQ(Hostile.Session.ReplicaOf<ANetTestActor>(Hostile.Mine, 1)->Mode, ENetTestMode::Fly);
}

// The same framing rules in the other direction. The three packets fail for different reasons: a
// property index of 999, a two-byte value for a property, and a spawn of an unknown class.
TEST(HostileInput, ClientDropsAMalformedServerPacket)
{
	FHostileSession Hostile;
	UNetDriver* ClientDriver = Hostile.Session.Net().GetClientDriver(Hostile.Session.Client(0));
	ANetTestActor* MyCopy = Hostile.Session.ReplicaOf<ANetTestActor>(Hostile.Mine, 0);
	const uint32 MyId = ClientDriver->GetNetIdForObject(MyCopy);

	FNetWriter OutOfRange;
	OutOfRange.WriteUInt32(MyId);
	OutOfRange.WriteUInt16(1);
	OutOfRange.WriteUInt16(999);
	OutOfRange.WriteBlock(IntArgument(1).GetBytes());
	FNetWriter WrongSize;
	WrongSize.WriteUInt32(MyId);
	WrongSize.WriteUInt16(1);
	WrongSize.WriteUInt16(0);
	WrongSize.WriteBlock(TArray<uint8>({1, 2}));
	FNetWriter BadClass;
	BadClass.WriteUInt32(4242);
	BadClass.WriteString(TEXT("NoSuchClass"));

	FScopedLogCapture Capture(false);
	ClientDriver->ReceivePacket(ClientDriver->GetServerConnection(), Message(ENetMessageType::Properties, OutOfRange));
	ClientDriver->ReceivePacket(ClientDriver->GetServerConnection(), Message(ENetMessageType::Properties, WrongSize));
	ClientDriver->ReceivePacket(ClientDriver->GetServerConnection(), Message(ENetMessageType::SpawnActor, BadClass));
	EXPECT_EQ(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning, TEXT("Dropped a malformed packet")), 3);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::NoLogging, TEXT("out of range")), 1);
	EXPECT_EQ(MyCopy->Health, 0);

	// Replication carries on.
	Hostile.Mine->Health = 4;
	// The update arriving on the same replica shows that the connection and its id table outlived
	// the three dropped packets.
	Hostile.Session.Tick();
	EXPECT_EQ(MyCopy->Health, 4);
}

// Flips bits in one valid packet per direction and feeds the results to both drivers. Individual
// outcomes are not predicted; the checks afterwards cover what must hold whatever was decoded.
TEST(HostileInput, RandomAndMutatedPacketsNeverCrashEitherSide)
{
	FHostileSession Hostile;
	const uint32 MyId = Hostile.IdOf(Hostile.Mine);
	UNetDriver* ClientDriver = Hostile.Session.Net().GetClientDriver(Hostile.Session.Client(0));
	// A real server-to-client packet to mutate: a full initial update of a new actor.
	ANetTestActor* Fresh = Hostile.Session.Server()->SpawnActor<ANetTestActor>();
	Fresh->Names = {TEXT("x"), TEXT("y")};
	Fresh->Component->List.Items.AddDefaulted_GetRef().Name = TEXT("item");
	// Flushes the server driver alone. Session.Tick would also let the client read the packet, and
	// there would be nothing left to take from its incoming queue.
	Hostile.Session.Net().GetServerDriver()->TickFlush(0.f);
	TArray<TArray<uint8>> ServerPackets = ClientDriver->GetServerConnection()->TakeIncomingPackets();
	ASSERT_EQ(ServerPackets.Num(), 1);
	const TArray<uint8> ValidCall = ServerCallPacket(MyId, TEXT("ServerPickSlot"), IntArgument(1));

	// The fixed seed makes each run produce the same packets, so a failure can be repeated.
	FRandomStream Random(1234);
	FScopedLogCapture Capture(false);
	for (int32 Round = 0; Round < 400; ++Round)
	{
		// Even rounds go to the server and odd ones to the client. Each starts from an unchanged
		// copy, so damage does not build up over the rounds.
		TArray<uint8> Packet = (Round % 2 == 0) ? ValidCall : ServerPackets[0];
		const int32 Flips = Random.RandRange(1, 4);
		for (int32 Flip = 0; Flip < Flips; ++Flip)
		{
			Packet[Random.RandRange(0, Packet.Num() - 1)] ^= uint8(1u << Random.RandRange(0, 7));
		}
		if (Round % 7 == 0)
		{
			// Every seventh round also cuts the packet, possibly to nothing. As 7 is odd, these
			// rounds alternate between the two directions.
			Packet.SetNum(Random.RandRange(0, Packet.Num()));
		}
		if (Round % 2 == 0)
		{
			Hostile.SendFromClient0(Packet);
		}
		else
		{
			ClientDriver->ReceivePacket(ClientDriver->GetServerConnection(), Packet);
		}
	}
	// The server only ever ran validated calls on the sender's own actor.
	for (int32 Slot : Hostile.Mine->PickedSlots)
	{
		EXPECT_TRUE(Hostile.Mine->Slots.IsValidIndex(Slot));
	}
	EXPECT_TRUE(Hostile.Theirs->PickedSlots.IsEmpty());
	// Mine, Theirs and Fresh: no mutated packet made the server spawn or remove an actor.
	EXPECT_EQ(FNetTestSession::CountActors<ANetTestActor>(Hostile.Session.Server()), 3);

	// Both sides still work.
	Hostile.Mine->PickedSlots.Reset();
	Hostile.SendFromClient0(ValidCall);
	EXPECT_EQ(Hostile.Mine->PickedSlots, TArray<int32>({1}));
	Hostile.Mine->Health = 77;
	Hostile.Session.Tick(2);
	EXPECT_EQ(Hostile.Session.ReplicaOf<ANetTestActor>(Hostile.Mine, 0)->Health, 77);
}
