/*
 * Works out where the project's folders are and offers helpers for splitting, joining and checking
 * paths. The project directory is looked up afresh on each call: an override set at run time comes
 * first, then -ProjectDir= on the command line, then the directory fixed by the build. The config,
 * content and saved folders are all derived from it, so a change of override moves them together.
 * Folder results end in a slash, which lets callers append names directly.
 */
#include "Core/Misc/Paths.h"

#include "Core/Misc/CommandLine.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#ifndef KESTRUNE_PROJECT_DIR
#error "KESTRUNE_PROJECT_DIR must be defined by the build"
#endif

namespace
{
	std::mutex GProjectDirMutex;
	std::string GProjectDirOverride;

	std::string WithTrailingSlash(std::string Directory)
	{
		// An empty directory stays empty, since adding a slash would turn it into the file system
		// root.
		if (!Directory.empty() && Directory.back() != '/')
		{
			Directory += '/';
		}
		return Directory;
	}

	std::string MakeAbsolute(const std::string& Directory)
	{
		std::error_code Error;
		const std::filesystem::path Absolute = std::filesystem::absolute(Directory, Error);
		// Normalising works on the text alone, so "/a/b/../c" becomes "/a/c" without looking at
		// the disk or at symbolic links. If no absolute form can be found, the input comes back
		// unchanged.
		return Error ? Directory : Absolute.lexically_normal().string();
	}
}

FString FPaths::ProjectDir()
{
	{
		// Held only for the override; the command line below has a lock of its own.
		std::lock_guard Lock(GProjectDirMutex);
		if (!GProjectDirOverride.empty())
		{
			return FString(GProjectDirOverride);
		}
	}
	FString FromCommandLine;
	// The temporary returned by Get lives until the end of the whole condition, so the pointer
	// stays valid while Value copies from it.
	if (FParse::Value(*FCommandLine::Get(), TEXT("-ProjectDir="), FromCommandLine) && !FromCommandLine.IsEmpty())
	{
		return FString(WithTrailingSlash(MakeAbsolute(FromCommandLine.ToStdString())));
	}
	return FString(WithTrailingSlash(KESTRUNE_PROJECT_DIR));
}

void FPaths::SetProjectDir(const FString& Directory)
{
	// Made absolute now, so a later change of working directory does not move the override. An
	// empty Directory clears it. The path work is done before the lock is taken.
	std::string NewDirectory = Directory.IsEmpty() ? std::string() : WithTrailingSlash(MakeAbsolute(Directory.ToStdString()));
	std::lock_guard Lock(GProjectDirMutex);
	GProjectDirOverride = std::move(NewDirectory);
}

FString FPaths::ProjectConfigDir() { return ProjectDir() + TEXT("Config/"); }
FString FPaths::ProjectContentDir() { return ProjectDir() + TEXT("Content/"); }
FString FPaths::ProjectSavedDir() { return ProjectDir() + TEXT("Saved/"); }
FString FPaths::GeneratedConfigDir() { return ProjectSavedDir() + TEXT("Config/"); }

// Leaves exactly one slash at the join: "a/" and "/b" give "a/b". An empty Result takes Part as it
// is, leading slash included, so an absolute first part stays absolute.
void FPaths::AppendPart(FString& Result, const FString& Part)
{
	if (Part.IsEmpty())
	{
		return;
	}
	std::string Joined = Result.ToStdString();
	std::string Next = Part.ToStdString();
	if (Joined.empty())
	{
		Result = FString(Next);
		return;
	}
	// A Result of "/" is stripped to nothing here, and the slash added below restores it, giving
	// "/b" for "b".
	while (!Joined.empty() && Joined.back() == '/')
	{
		Joined.pop_back();
	}
	size_t Start = 0;
	while (Start < Next.size() && Next[Start] == '/')
	{
		++Start;
	}
	Result = FString(Joined + "/" + Next.substr(Start));
}

bool FPaths::FileExists(const FString& Filename)
{
	// With an error code passed in, a missing or unreachable path gives false instead of throwing.
	std::error_code Error;
	return std::filesystem::is_regular_file(Filename.ToStdString(), Error);
}

bool FPaths::DirectoryExists(const FString& Directory)
{
	std::error_code Error;
	return std::filesystem::is_directory(Directory.ToStdString(), Error);
}

bool FPaths::IsRelative(const FString& Path)
{
	return Path.IsEmpty() || (*Path)[0] != '/';
}

FString FPaths::ConvertRelativePathToFull(const FString& Path)
{
	return FString(MakeAbsolute(Path.ToStdString()));
}

FString FPaths::GetCleanFilename(const FString& Path)
{
	const std::string& Text = Path.ToStdString();
	const size_t Slash = Text.find_last_of("/\\");
	// A path ending in a separator gives an empty name.
	return Slash == std::string::npos ? Path : FString(Text.substr(Slash + 1));
}

FString FPaths::GetBaseFilename(const FString& Path)
{
	const std::string Clean = GetCleanFilename(Path).ToStdString();
	const size_t Dot = Clean.find_last_of('.');
	// Only the last dot counts, so "a.tar.gz" gives "a.tar". A leading dot is part of the name, so
	// ".profile" stays whole and GetExtension finds nothing in it.
	return FString(Dot == std::string::npos || Dot == 0 ? Clean : Clean.substr(0, Dot));
}

FString FPaths::GetExtension(const FString& Path, bool bIncludeDot)
{
	const std::string Clean = GetCleanFilename(Path).ToStdString();
	const size_t Dot = Clean.find_last_of('.');
	if (Dot == std::string::npos || Dot == 0)
	{
		return FString();
	}
	return FString(Clean.substr(bIncludeDot ? Dot : Dot + 1));
}

FString FPaths::GetPath(const FString& Path)
{
	const std::string& Text = Path.ToStdString();
	const size_t Slash = Text.find_last_of("/\\");
	return Slash == std::string::npos ? FString() : FString(Text.substr(0, Slash));
}

// The first rule broken supplies the reason. OutReason may be null and is written only when the
// name is refused.
bool FPaths::IsValidPlainFileName(const FString& Name, FString* OutReason)
{
	const std::string& Text = Name.ToStdString();
	const TCHAR* Reason = nullptr;
	if (Text.empty())
	{
		Reason = TEXT("the name is empty");
	}
	else if (Text.size() > static_cast<size_t>(MaxPlainFileNameLength))
	{
		// The limit is spelled out in this text, so it has to be changed together with
		// MaxPlainFileNameLength.
		Reason = TEXT("the name is longer than 128 bytes");
	}
	else if (Text.find_first_of("/\\") != std::string::npos)
	{
		Reason = TEXT("the name contains a path separator");
	}
	else if (Text == "." || Text.find("..") != std::string::npos)
	{
		Reason = TEXT("the name contains '..' or is '.'");
	}
	else
	{
		for (const char C : Text)
		{
			// Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
			// and be taken for control characters.
			if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f)
			{
				Reason = TEXT("the name contains a control character");
				break;
			}
		}
	}
	if (Reason != nullptr && OutReason != nullptr)
	{
		*OutReason = FString(Reason);
	}
	return Reason == nullptr;
}
