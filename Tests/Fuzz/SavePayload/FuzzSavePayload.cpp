// Save payloads: the JSON record of a save file, loaded as the server loads a saved game. Each input
// is written as the game save object's record (in the save container, so that only the payload
// varies) and loaded into a hosted game; a record that loads is saved again and loaded once more, as
// later saves of the session would. The same text is also read as a save game of the platform layer
// (UGameplayStatics::LoadGameFromMemory). Nothing may crash; a refused record must say why.
#include "Engine/SaveGame/GameplayStatics.h"
#include "Engine/SaveGame/SaveGame.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "Engine/World/World.h"
#include "Fuzz/FuzzSupport.h"
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

namespace
{
	UGX_GameSaveLoadObject* GetSaveObject()
	{
		static UGX_GameSaveLoadObject* SaveObject = []()
		{
			UWorld* World = KestruneFuzz::HostGame(1);
			UGX_SaveSubsystem* Saves = UGX_SaveSubsystem::Get(World);
			FUZZ_CHECK(Saves != nullptr);
			UGX_GameSaveLoadObject* Object = NewObject<UGX_GameSaveLoadObject>(Saves);
			Object->Initialize(TEXT("FuzzSavePayload"), nullptr, FString());
			Object->AddToRoot();
			return Object;
		}();
		return SaveObject;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const FString Payload(KestruneFuzz::ToString(Data, Size));
	UGX_GameSaveLoadObject* SaveObject = GetSaveObject();
	const FString FilePath = SaveObject->GetSaveFilePath();
	FUZZ_CHECK(!FilePath.IsEmpty());
	FString Error;
	FUZZ_CHECK(FSaveGameFile::WriteFile(FilePath, Payload, &Error, ESaveGameCompression::None), "%s", *Error);
	if (SaveObject->Load())
	{
		FUZZ_CHECK(SaveObject->Save(true), "%s", *SaveObject->GetLastError());
		FUZZ_CHECK(SaveObject->Load(), "%s", *SaveObject->GetLastError());
	}
	else
	{
		FUZZ_CHECK(!SaveObject->GetLastError().IsEmpty(), "a refused record must say why");
	}

	if (USaveGame* SaveGame = UGameplayStatics::LoadGameFromMemory(Payload, &Error))
	{
		FString Written;
		FUZZ_CHECK(UGameplayStatics::SaveGameToMemory(SaveGame, Written, &Error), "%s", *Error);
		FUZZ_CHECK(UGameplayStatics::LoadGameFromMemory(Written, &Error) != nullptr, "%s", *Error);
		SaveGame->MarkAsGarbage();
	}
	static int32 Runs = 0;
	if (++Runs % 64 == 0)
	{
		CollectGarbage();
	}
	return 0;
}
