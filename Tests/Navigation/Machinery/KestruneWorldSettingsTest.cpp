// The game's world settings: their defaults and the forced-seed answer.
#include "KestruneGame/Core/KestruneWorldSettings.h"
#include "Object/UObject/Class.h"

#include <gtest/gtest.h>

// The expectations here are non-fatal, so a failed one does not skip the lines after it, including
// the one that puts ForceSeed back.
TEST(KestruneWorldSettingsTest, DefaultsAndForcedSeed)
{
	const AKestruneWorldSettings* Defaults = GetDefault<AKestruneWorldSettings>();
	EXPECT_FALSE(Defaults->ForceStandaloneNetMode);
	EXPECT_FALSE(Defaults->ForceSeed);
	EXPECT_EQ(Defaults->Seed, 0);
	EXPECT_FALSE(Defaults->ForceWaitNavigationGeneration);
	EXPECT_FLOAT_EQ(Defaults->WaitWithGenerationTime, 16.0f);
	EXPECT_FALSE(Defaults->ShouldForceSeed());

	// This is the class default object, shared by the whole process. ForceSeed is set back to
	// false below, or later readers of the defaults would be told to force the seed.
	AKestruneWorldSettings* Settings = GetMutableDefault<AKestruneWorldSettings>();
	Settings->ForceSeed = true;
	EXPECT_TRUE(Settings->ShouldForceSeed());
	Settings->ForceSeed = false;

	const UClass* Class = AKestruneWorldSettings::StaticClass();
	EXPECT_TRUE(Class->IsChildOf(AWorldSettings::StaticClass()));
	EXPECT_EQ(Class->GetConfigName(), FString(TEXT("Game")));
	for (const TCHAR* Name : {TEXT("ForceStandaloneNetMode"), TEXT("ForceSeed"), TEXT("Seed"), TEXT("ForceWaitNavigationGeneration"),
			 TEXT("WaitWithGenerationTime")})
	{
		EXPECT_NE(Class->FindPropertyByName(FName(Name)), nullptr) << Name;
	}
}
