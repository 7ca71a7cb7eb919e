/*
 * Holds the build's version and formats it as text. The macros supply a default for each part that
 * the build does not define, and Current turns them into one shared object.
 */
#include "Engine/Engine/EngineVersion.h"

#ifndef KESTRUNE_VERSION_MAJOR
#define KESTRUNE_VERSION_MAJOR 0
#endif
#ifndef KESTRUNE_VERSION_MINOR
#define KESTRUNE_VERSION_MINOR 1
#endif
#ifndef KESTRUNE_VERSION_PATCH
#define KESTRUNE_VERSION_PATCH 0
#endif
#ifndef KESTRUNE_BUILD_CHANGELIST
#define KESTRUNE_BUILD_CHANGELIST 0
#endif
#ifndef KESTRUNE_BUILD_BRANCH
#define KESTRUNE_BUILD_BRANCH "++Kestrune+unknown"
#endif

FEngineVersion::FEngineVersion(uint16 InMajor, uint16 InMinor, uint16 InPatch, uint32 InChangelist, const FString& InBranch)
	: Major(InMajor)
	, Minor(InMinor)
	, Patch(InPatch)
	, Changelist(InChangelist)
	, Branch(InBranch)
{
}

const FEngineVersion& FEngineVersion::Current()
{
	// Built on the first call and kept until the process ends, so the returned reference stays
	// valid.
	static const FEngineVersion Version(KESTRUNE_VERSION_MAJOR, KESTRUNE_VERSION_MINOR, KESTRUNE_VERSION_PATCH,
		static_cast<uint32>(KESTRUNE_BUILD_CHANGELIST), FString(TEXT(KESTRUNE_BUILD_BRANCH)));
	return Version;
}

// Relies on EVersionComponent running from Major to Branch: each test adds one more part. With the
// defaults above the full text is "0.1.0-0+++Kestrune+unknown"; cut after Patch it is "0.1.0".
FString FEngineVersion::ToString(EVersionComponent::Type LastComponent) const
{
	FString Result = FString::Printf(TEXT("%u"), static_cast<uint32>(Major));
	if (LastComponent >= EVersionComponent::Minor)
	{
		Result += FString::Printf(TEXT(".%u"), static_cast<uint32>(Minor));
	}
	if (LastComponent >= EVersionComponent::Patch)
	{
		Result += FString::Printf(TEXT(".%u"), static_cast<uint32>(Patch));
	}
	if (LastComponent >= EVersionComponent::Changelist)
	{
		Result += FString::Printf(TEXT("-%u"), Changelist);
	}
	if (LastComponent >= EVersionComponent::Branch && !Branch.IsEmpty())
	{
		Result += TEXT("+") + Branch;
	}
	return Result;
}
