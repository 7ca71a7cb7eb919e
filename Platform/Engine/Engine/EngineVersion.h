// FEngineVersion: the version of the running build: major, minor and patch, the changelist it was built
// from and its branch. The branch is a depot path with every "/" written as "+" ("++Kestrune+main").
// Current() is set from the build: the build passes the git branch and the number of commits, and falls
// back to branch "++Kestrune+unknown" and changelist 0 where git is absent.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

namespace EVersionComponent
{
	enum Type : uint8
	{
		Major,
		Minor,
		Patch,
		Changelist,
		Branch,
	};
}

class FEngineVersion
{
public:
	FEngineVersion() = default;
	FEngineVersion(uint16 InMajor, uint16 InMinor, uint16 InPatch, uint32 InChangelist, const FString& InBranch);

	static const FEngineVersion& Current();

	uint16 GetMajor() const { return Major; }
	uint16 GetMinor() const { return Minor; }
	uint16 GetPatch() const { return Patch; }
	uint32 GetChangelist() const { return Changelist; }
	const FString& GetBranch() const { return Branch; }

	// "Major.Minor.Patch-Changelist+Branch", cut after LastComponent.
	FString ToString(EVersionComponent::Type LastComponent = EVersionComponent::Branch) const;

private:
	uint16 Major = 0;
	uint16 Minor = 0;
	uint16 Patch = 0;
	uint32 Changelist = 0;
	FString Branch;
};
