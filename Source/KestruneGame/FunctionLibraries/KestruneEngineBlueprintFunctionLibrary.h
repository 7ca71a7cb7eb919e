// UKestruneEngineBlueprintFunctionLibrary: what scripts ask about the running build, and primary asset
// types of objects.
#pragma once

#include "Core/Misc/CoreGlobals.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

// The engine's build configurations, in the same order.
enum class EKestruneBuildConfiguration : uint8
{
	Unknown = 0,
	Debug = 1,
	DebugGame = 2,
	Development = 3,
	Shipping = 4,
	Test = 5,
};
KENUM(EKestruneBuildConfiguration, EKestruneBuildConfiguration::Unknown, EKestruneBuildConfiguration::Debug, EKestruneBuildConfiguration::DebugGame,
	EKestruneBuildConfiguration::Development, EKestruneBuildConfiguration::Shipping, EKestruneBuildConfiguration::Test)

class UKestruneEngineBlueprintFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneEngineBlueprintFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The build's branch with every "+" written as "/": the whole path with WithStreamRoot, otherwise the
	// part after its last "/" (the whole path when there is none or nothing follows it).
	static FString GetBranchName(bool WithStreamRoot = false);
	// The same for a given version branch ("++Kestrune+Release+1.0").
	static FString GetBranchName(const FString& VersionBranch, bool WithStreamRoot);
	// Debug for builds without NDEBUG, Development for the optimised builds with assertions.
	static EKestruneBuildConfiguration GetBuildConfiguration();
	// The enumerator's name ("Development").
	static FString ToString(EKestruneBuildConfiguration BuildConfiguration);
	// True for test builds and anything above.
	static bool IsShippingOrTest();
	// The platform's editor flag (GIsEditor): never set in the headless game.
	static bool IsRunningInEditor() { return GIsEditor; }
	// The compiler's date of this build ("Dec 27 2026").
	static FString GetBuildDate();
	// The build time, " - ", then the build date.
	static FString GetBuildDateAndTime();
	// The build's changelist as decimal text.
	static FString GetCurrentChangelist();
	// The version with all its components: major, minor, patch, changelist and branch.
	static FString GetExtendedEngineVersion();
	// The type of the object's primary asset id; the object's class name when that type is empty; the
	// empty type for an invalid object.
	static FPrimaryAssetType GetPrimaryAssetType(const UObject* Object);
	// The classic hash-combine of the case-insensitive hashes of the type's text and the name's text.
	static uint32 GetPrimaryAssetTypeHash(const FPrimaryAssetId& Key);
};
