// Loopback packets in both directions. A server world and one client world are joined by the loopback
// driver, with replicated test actors (properties, a component with a fast array, remote calls). The
// first input byte picks the direction: even bytes are read by the server as a packet from the client,
// odd ones by the client as a packet from the server. The session then ticks, so that whatever the
// packet changed replicates on. Nothing may crash; the session is rebuilt now and then so that what
// inputs spawn does not pile up.
//
// With KESTRUNE_FUZZ_WRITE_SEEDS=<folder> in the environment the target instead plays a short
// ordinary session, writes every packet that crossed (with its direction byte) into the folder, and
// exits: that is how the seed corpus was made.
#include "Fuzz/FuzzSupport.h"
#include "Net/Replication/NetTestTypes.h"

#include <filesystem>
#include <fstream>

namespace
{
	struct FFuzzSession
	{
		FNetTestSession Session{1};
		ANetTestActor* Mine = nullptr;
		ANetTestActor* Other = nullptr;

		FFuzzSession()
		{
			Mine = Session.Server()->SpawnActor<ANetTestActor>();
			Other = Session.Server()->SpawnActor<ANetTestActor>();
			Mine->Slots = {10, 20, 30};
			Mine->Health = 5;
			Mine->Names = {TEXT("alpha"), TEXT("beta")};
			Mine->Component->List.Items.AddDefaulted(2);
			Mine->Component->List.Items[0].Value = 1;
			Mine->Component->List.Items[1].Name = TEXT("second");
			Mine->Component->List.MarkArrayDirty();
			Other->Target = Mine;
			Session.Connection(0)->SetOwningActor(Mine);
			Session.Tick();
		}
		UNetDriver* ServerDriver() { return Session.Net().GetServerDriver(); }
		UNetDriver* ClientDriver() { return Session.Net().GetClientDriver(Session.Client(0)); }
	};

	// Not destroyed at exit: the worlds outlive the statics they would need to go down cleanly.
	FFuzzSession*& GetSession()
	{
		static FFuzzSession* Session = nullptr;
		return Session;
	}

	void WriteSeed(const std::filesystem::path& Folder, int32& Count, uint8 Direction, const TArray<uint8>& Packet)
	{
		std::ofstream File(Folder / ("packet-" + std::to_string(Count++)), std::ios::binary);
		File.put(char(Direction));
		File.write(reinterpret_cast<const char*>(Packet.GetData()), Packet.Num());
	}

	// An ordinary session, its traffic taken off the wire, written as seeds and delivered by hand.
	void WriteSeeds(const std::filesystem::path& Folder)
	{
		std::filesystem::create_directories(Folder);
		FFuzzSession Fuzz;
		int32 Count = 0;
		UNetConnection* FromServer = Fuzz.ClientDriver()->GetServerConnection();
		UNetConnection* FromClient = Fuzz.Session.Connection(0);
		for (int32 Round = 0; Round < 6; ++Round)
		{
			Fuzz.Mine->Health += 7;
			Fuzz.Mine->Names.Add(FString::Printf(TEXT("name %d"), Round));
			Fuzz.Mine->Component->List.Items.AddDefaulted();
			Fuzz.Mine->Component->List.Items.Last().Value = Round;
			Fuzz.Mine->Component->List.MarkArrayDirty();
			if (Round == 2)
			{
				Fuzz.Session.Server()->SpawnActor<ANetTestActor>();
			}
			if (Round == 4)
			{
				Fuzz.Other->Destroy();
			}
			Fuzz.Mine->MulticastPing(Round);
			Fuzz.Mine->ClientMessage(FString::Printf(TEXT("hello %d"), Round));
			Fuzz.ServerDriver()->TickFlush(1.f / 30.f);
			for (const TArray<uint8>& Packet : FromServer->TakeIncomingPackets())
			{
				WriteSeed(Folder, Count, 1, Packet);
				Fuzz.ClientDriver()->ReceivePacket(FromServer, Packet);
			}
			if (ANetTestActor* Replica = Fuzz.Session.ReplicaOf<ANetTestActor>(Fuzz.Mine, 0))
			{
				Replica->ServerPickSlot(Round % 3);
				Replica->ServerNote(FString::Printf(TEXT("note %d"), Round), Replica);
				Replica->ServerSetMode(ENetTestMode(Round % 2));
				if (Replica->Component)
				{
					Replica->Component->ServerSetLevel(Round);
				}
			}
			Fuzz.ClientDriver()->TickFlush(1.f / 30.f);
			for (const TArray<uint8>& Packet : FromClient->TakeIncomingPackets())
			{
				WriteSeed(Folder, Count, 0, Packet);
				Fuzz.ServerDriver()->ReceivePacket(FromClient, Packet);
			}
		}
		std::printf("wrote %d packets to %s\n", Count, Folder.string().c_str());
	}
}

extern "C" int LLVMFuzzerInitialize(int* ArgC, char*** ArgV)
{
	KestruneFuzz::UseFuzzProject();
	if (const char* Folder = std::getenv("KESTRUNE_FUZZ_WRITE_SEEDS"))
	{
		WriteSeeds(Folder);
		std::exit(0);
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size == 0)
	{
		return 0;
	}
	static int32 Runs = 0;
	FFuzzSession*& Fuzz = GetSession();
	if (!Fuzz || ++Runs % 512 == 0)
	{
		delete Fuzz;
		CollectGarbage();
		Fuzz = new FFuzzSession();
	}
	const TArray<uint8> Packet = KestruneFuzz::ToArray(Data + 1, Size - 1);
	if (Data[0] % 2 == 0)
	{
		Fuzz->ServerDriver()->ReceivePacket(Fuzz->Session.Connection(0), Packet);
	}
	else
	{
		Fuzz->ClientDriver()->ReceivePacket(Fuzz->ClientDriver()->GetServerConnection(), Packet);
	}
	Fuzz->Session.Tick();
	return 0;
}
