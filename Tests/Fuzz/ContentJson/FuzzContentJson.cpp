// Content JSON through the content loader. The input is split at the first line "---" into two asset
// files, /Game/Fuzz/A and /Game/Fuzz/B (so that references between them, and to themselves, can form
// cycles), next to the repository's own content. A is loaded as any asset and then as a navigation
// generation asset (the kind the server loads by path); whatever loads is released again, so that
// every input starts from the same content. A refused file must say why.
#include "Engine/Assets/ContentLoader.h"
#include "Fuzz/FuzzSupport.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

namespace
{
	void ReleaseFuzzAssets()
	{
		for (const TCHAR* Path : {TEXT("/Game/Fuzz/A.A"), TEXT("/Game/Fuzz/B.B")})
		{
			if (UObject* Asset = StaticFindObject(nullptr, nullptr, Path))
			{
				Asset->RemoveFromRoot();
				Asset->MarkAsGarbage();
			}
		}
		CollectGarbage();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const bool bStarted = (KestruneFuzz::StartEngine(), true);
	(void)bStarted;
	const std::string Input = KestruneFuzz::ToString(Data, Size);
	const size_t Split = Input.find("\n---\n");
	KestruneFuzz::WriteProjectFile("Content/Fuzz/A.json", Input.substr(0, Split));
	KestruneFuzz::WriteProjectFile("Content/Fuzz/B.json", Split == std::string::npos ? std::string("{}") : Input.substr(Split + 5));

	FString Error;
	UObject* Asset = StaticLoadObject(nullptr, nullptr, TEXT("/Game/Fuzz/A"), &Error);
	FUZZ_CHECK(Asset != nullptr || !Error.IsEmpty(), "a refused asset must say why");
	ReleaseFuzzAssets();

	Error.Reset();
	UNavGenerationDataAsset* Navigation = LoadObject<UNavGenerationDataAsset>(nullptr, TEXT("/Game/Fuzz/A"), &Error);
	FUZZ_CHECK(Navigation != nullptr || !Error.IsEmpty(), "a refused asset must say why");
	if (Navigation)
	{
		FDataValidationContext Context;
		FUZZ_CHECK(Navigation->IsDataValid(Context) != EDataValidationResult::Invalid, "an invalid navigation asset loaded");
	}
	ReleaseFuzzAssets();
	return 0;
}
