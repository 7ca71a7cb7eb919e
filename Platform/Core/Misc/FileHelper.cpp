/*
 * Reads whole files into memory and replaces files through a temporary one. The three loaders
 * share one reader and differ in what they do with the bytes: text loads drop a byte-order mark,
 * the byte array keeps it. Callers' results are assigned only after the read has succeeded. The
 * savers all end in SaveBytesToFile, whose order of write, sync, close and rename is what keeps
 * the old file whole until the new one is complete.
 */
#include "Core/Misc/FileHelper.h"

#include "Core/Logging/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
	bool ReadAll(const TCHAR* Filename, std::string& Out)
	{
		if (Filename == nullptr || *Filename == '\0')
		{
			UE_LOG(LogCore, Warning, TEXT("FFileHelper: no file name given."));
			return false;
		}
		std::error_code Error;
		// Opening a directory for reading can succeed on POSIX systems and fail only at the first
		// read, so it is caught here with a clearer message. A missing path gives false and goes
		// on to fopen.
		if (std::filesystem::is_directory(Filename, Error))
		{
			UE_LOG(LogCore, Warning, TEXT("FFileHelper: '%s' is a directory, not a file."), Filename);
			return false;
		}
		FILE* File = std::fopen(Filename, "rb");
		if (File == nullptr)
		{
			// A missing file is an ordinary answer for callers that probe; no log line for it.
			if (errno != ENOENT)
			{
				UE_LOG(LogCore, Warning, TEXT("FFileHelper: cannot open '%s' for reading: %s"), Filename, std::strerror(errno));
			}
			return false;
		}
		std::string Data;
		char Buffer[65536];
		size_t Read = 0;
		while ((Read = std::fread(Buffer, 1, sizeof(Buffer), File)) > 0)
		{
			Data.append(Buffer, Read);
		}
		// fread returns 0 both at the end of the file and on an error; only ferror tells them
		// apart, and it must be asked before the file is closed.
		const bool bFailed = std::ferror(File) != 0;
		std::fclose(File);
		if (bFailed)
		{
			UE_LOG(LogCore, Warning, TEXT("FFileHelper: reading '%s' failed."), Filename);
			return false;
		}
		Out = std::move(Data);
		return true;
	}

	void StripBom(std::string& Text)
	{
		// The casts are needed because a signed char holding 0xEF would compare as a negative
		// number.
		if (Text.size() >= 3 && static_cast<unsigned char>(Text[0]) == 0xEF && static_cast<unsigned char>(Text[1]) == 0xBB
			&& static_cast<unsigned char>(Text[2]) == 0xBF)
		{
			Text.erase(0, 3);
		}
	}

	// write may take fewer bytes than asked, so the loop moves on by what was accepted until
	// nothing remains. A Size of zero succeeds without a call.
	bool WriteFully(int Descriptor, const char* Data, size_t Size)
	{
		while (Size > 0)
		{
			const ssize_t Written = ::write(Descriptor, Data, Size);
			if (Written < 0)
			{
				// A signal arrived before any byte was written, so the same range is simply tried
				// again.
				if (errno == EINTR)
				{
					continue;
				}
				return false;
			}
			Data += Written;
			Size -= static_cast<size_t>(Written);
		}
		return true;
	}
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename)
{
	std::string Data;
	if (!ReadAll(Filename, Data))
	{
		return false;
	}
	StripBom(Data);
	Result = FString(std::move(Data));
	return true;
}

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename)
{
	std::string Data;
	if (!ReadAll(Filename, Data))
	{
		return false;
	}
	// Array sizes are int32, so a larger file has to be refused before the cast below would cut
	// its size.
	if (Data.size() > static_cast<size_t>(MAX_int32))
	{
		UE_LOG(LogCore, Error, TEXT("FFileHelper: '%s' is larger than an array can hold (%zu bytes)."), Filename, Data.size());
		return false;
	}
	Result.Reset();
	Result.SetNum(static_cast<int32>(Data.size()));
	if (!Data.empty())
	{
		std::memcpy(Result.GetData(), Data.data(), Data.size());
	}
	return true;
}

bool FFileHelper::LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename)
{
	std::string Data;
	if (!ReadAll(Filename, Data))
	{
		return false;
	}
	StripBom(Data);
	Result.Reset();
	size_t Start = 0;
	// Empty lines are kept, but a final newline adds no extra entry: "a\r\n\nb\n" gives "a", ""
	// and "b".
	while (Start < Data.size())
	{
		size_t End = Data.find('\n', Start);
		if (End == std::string::npos)
		{
			End = Data.size();
		}
		size_t LineEnd = End;
		// The LineEnd > Start test keeps the look back inside the current line, so an empty line
		// does not inspect the previous newline.
		if (LineEnd > Start && Data[LineEnd - 1] == '\r')
		{
			--LineEnd;
		}
		Result.Add(FString(Data.substr(Start, LineEnd - Start)));
		Start = End + 1;
	}
	return true;
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename)
{
	// Text is written as it is, without a byte-order mark.
	return SaveBytesToFile(*String, String.Len(), Filename);
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename)
{
	return SaveBytesToFile(Array.GetData(), Array.Num(), Filename);
}

bool FFileHelper::SaveBytesToFile(const void* Data, int64 Size, const TCHAR* Filename)
{
	// A null Data is allowed when Size is zero, which writes an empty file.
	if (Filename == nullptr || *Filename == '\0' || Size < 0 || (Size > 0 && Data == nullptr))
	{
		UE_LOG(LogCore, Error, TEXT("FFileHelper: invalid save request."));
		return false;
	}
	const std::filesystem::path Target(Filename);
	std::error_code Error;
	if (std::filesystem::is_directory(Target, Error))
	{
		UE_LOG(LogCore, Error, TEXT("FFileHelper: cannot save over the directory '%s'."), Filename);
		return false;
	}
	// A bare name such as "a.txt" has no parent, so the current folder stands in, both here and
	// for the sync at the end.
	const std::filesystem::path Folder = Target.has_parent_path() ? Target.parent_path() : std::filesystem::path(".");
	std::filesystem::create_directories(Folder, Error);
	if (Error)
	{
		UE_LOG(LogCore, Error, TEXT("FFileHelper: cannot create the folder '%s': %s"), Folder.c_str(), Error.message().c_str());
		return false;
	}

	static std::atomic<uint64> Counter{0};
	// Process id and counter keep savers in different processes and threads off each other's
	// temporary file. It sits beside the target because rename cannot replace a file across file
	// systems.
	const std::string TempName = Target.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(Counter.fetch_add(1));
	// O_EXCL makes the open fail if the name already exists, rather than write into a file someone
	// else made.
	const int Descriptor = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0644);
	if (Descriptor < 0)
	{
		UE_LOG(LogCore, Error, TEXT("FFileHelper: cannot create '%s': %s"), TempName.c_str(), std::strerror(errno));
		return false;
	}
	// The sync must come before the rename; otherwise a crash could leave the new name pointing at
	// data that never reached the disk.
	const bool bWritten = WriteFully(Descriptor, static_cast<const char*>(Data), static_cast<size_t>(Size)) && ::fsync(Descriptor) == 0;
	const int WriteErrno = errno;
	// Closing comes after errno is saved, since close may overwrite it, and its result counts
	// because some file systems report write errors only then.
	const bool bClosed = ::close(Descriptor) == 0;
	if (!bWritten || !bClosed)
	{
		::unlink(TempName.c_str());
		UE_LOG(LogCore, Error, TEXT("FFileHelper: writing '%s' failed: %s"), Filename, std::strerror(bWritten ? errno : WriteErrno));
		return false;
	}
	if (::rename(TempName.c_str(), Target.c_str()) != 0)
	{
		// Saved first because unlink may change errno before the message is built.
		const int RenameErrno = errno;
		::unlink(TempName.c_str());
		UE_LOG(LogCore, Error, TEXT("FFileHelper: replacing '%s' failed: %s"), Filename, std::strerror(RenameErrno));
		return false;
	}
	// Make the rename itself durable.
	const int FolderDescriptor = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	// Failing to open or sync the folder does not fail the save, as the new file is already in
	// place by then.
	if (FolderDescriptor >= 0)
	{
		::fsync(FolderDescriptor);
		::close(FolderDescriptor);
	}
	return true;
}
