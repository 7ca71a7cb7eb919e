// The save container (FSaveGameFile): any bytes decode to a payload or to an error; a payload that
// decodes encodes again, with and without compression, to a file that decodes to the same payload.
#include "Engine/SaveGame/SaveGameFile.h"
#include "Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const TArray<uint8> Bytes = KestruneFuzz::ToArray(Data, Size);
	FString Payload;
	FString Error;
	if (!FSaveGameFile::Decode(Bytes, Payload, &Error))
	{
		FUZZ_CHECK(!Error.IsEmpty(), "a refused file must say why");
		return 0;
	}
	for (const ESaveGameCompression Compression : {ESaveGameCompression::None, ESaveGameCompression::Zstd})
	{
		FString Again;
		FUZZ_CHECK(FSaveGameFile::Decode(FSaveGameFile::Encode(Payload, Compression), Again, &Error), "%s", *Error);
		FUZZ_CHECK(Again.ToStdString() == Payload.ToStdString());
	}
	return 0;
}
