/*
 * Defines the terrain as a signed field, negative in the ground and positive in the air, computed
 * on demand from the seed and the settings. Evaluation has two steps: EvaluateColumn works out
 * what depends on X and Y alone, then EvaluateSample adds Z, picks the material and applies the
 * stamps. Point queries and block sampling share both steps, so they agree at equal coordinates.
 * Metadata layers are separate noise fields that do not affect the shape. Settings should pass
 * ValidateSettings first, because evaluation divides by the feature sizes without checking them.
 */
#include "Voxel/Terrain/VoxelTerrain.h"

#include <cmath>
#include <string>

namespace
{
	// Horizontal distance of the finite differences that measure the slope, in world units. Fixed so the
	// material of a voxel does not depend on the lattice it is sampled on.
	constexpr double SlopeProbe = 50.0;

	// Stream id of the height layer's noise under the terrain seed.
	constexpr uint64 HeightLayerStream = 1;

	// Octaves beyond this only add detail far below a voxel and cost time.
	constexpr int32 MaxOctaves = 16;

	// Negative inside the sphere. Extent.X is the radius; Y and Z are not read.
	double SphereDistance(const FVector& P, const FVoxelStampLayer& Stamp)
	{
		const double DX = P.X - Stamp.Center.X;
		const double DY = P.Y - Stamp.Center.Y;
		const double DZ = P.Z - Stamp.Center.Z;
		return std::sqrt(DX * DX + DY * DY + DZ * DZ) - Stamp.Extent.X;
	}

	// Signed distance to an axis-aligned box whose Extent holds half sizes. With an extent of 100
	// on each axis, an offset of (130, 140, 0) gives Q = (30, 40, -100), so Outside is 50 and the
	// inner term is 0. An offset of (80, 0, 0) gives Q = (-20, -100, -100), so Outside is 0 and
	// the result is -20, the distance to the nearest face.
	double BoxDistance(const FVector& P, const FVoxelStampLayer& Stamp)
	{
		const double QX = std::fabs(P.X - Stamp.Center.X) - Stamp.Extent.X;
		const double QY = std::fabs(P.Y - Stamp.Center.Y) - Stamp.Extent.Y;
		const double QZ = std::fabs(P.Z - Stamp.Center.Z) - Stamp.Extent.Z;
		const double OX = QX > 0.0 ? QX : 0.0;
		const double OY = QY > 0.0 ? QY : 0.0;
		const double OZ = QZ > 0.0 ? QZ : 0.0;
		const double Outside = std::sqrt(OX * OX + OY * OY + OZ * OZ);
		double Inside = QX > QY ? QX : QY;
		Inside = Inside > QZ ? Inside : QZ;
		return Outside + (Inside < 0.0 ? Inside : 0.0);
	}

	bool IsPositiveFinite(double V)
	{
		return std::isfinite(V) && V > 0.0;
	}

	// The stream of a metadata layer's noise: a hash of its name's text (case-insensitive, as names
	// compare), the same on every machine and in every run.
	uint64 MetadataStream(FName Name)
	{
		uint64 Hash = 0xcbf29ce484222325ull;
		for (const TCHAR Char : std::string(*Name.ToString().ToLower()))
		{
			// The uint8 cast stops a negative character from sign-extending into the high bits,
			// which would make the hash depend on whether char is signed.
			Hash = (Hash ^ uint64(uint8(Char))) * 0x100000001b3ull;
		}
		// Clear of the small stream ids the other layers use.
		return Hash | (1ull << 63);
	}
}

FVoxelTerrain::FVoxelTerrain(uint64 InSeed, const FVoxelTerrainSettings& InSettings)
	: Seed(InSeed)
	, Settings(InSettings)
	, HeightNoise(FVoxelNoise::DeriveSeed(InSeed, HeightLayerStream))
{
	for (const FVoxelMetadataLayer& Layer : Settings.Metadata)
	{
		// Added in settings order, so one index serves both arrays. The seed comes from the name
		// and not the index, so reordering layers leaves their values unchanged.
		MetadataNoise.Add(FVoxelNoise(FVoxelNoise::DeriveSeed(InSeed, MetadataStream(Layer.Name))));
	}
}

int32 FVoxelTerrain::FindMetadataLayer(FName Name) const
{
	return Settings.Metadata.IndexOfByPredicate([Name](const FVoxelMetadataLayer& Layer) { return Layer.Name == Name; });
}

TOptional<float> FVoxelTerrain::GetMetadataValue(FName Name, double X, double Y) const
{
	const int32 Index = Name.IsNone() ? INDEX_NONE : FindMetadataLayer(Name);
	if (Index == INDEX_NONE)
	{
		return TOptional<float>();
	}
	const FVoxelMetadataLayer& Layer = Settings.Metadata[Index];
	const double Noise = MetadataNoise[Index].Fractal2D(X / Layer.FeatureSize, Y / Layer.FeatureSize, Layer.Octaves);
	const double Value = Layer.Bias + Layer.Contrast * Noise;
	// Clamped to 0..1: with Bias 0.5 and Contrast 1, noise of -0.2 gives 0.3, while noise of 0.7
	// gives 1.2 and is cut to 1.
	return TOptional<float>(float(Value < 0.0 ? 0.0 : (Value > 1.0 ? 1.0 : Value)));
}

// Stops at the first bad value and describes it; an empty string means that all checks passed.
FString FVoxelTerrain::ValidateSettings(const FVoxelTerrainSettings& In)
{
	const FVoxelHeightLayer& H = In.Height;
	if (!std::isfinite(H.BaseHeight) || !std::isfinite(H.Amplitude) || !std::isfinite(H.Lacunarity) || !std::isfinite(H.Persistence))
	{
		return TEXT("height layer: every value must be a finite number");
	}
	if (!IsPositiveFinite(H.FeatureSize))
	{
		return FString::Printf(TEXT("height layer: FeatureSize must be positive (is %s)"), *FString::SanitizeFloat(H.FeatureSize));
	}
	if (H.Octaves < 1 || H.Octaves > MaxOctaves)
	{
		return FString::Printf(TEXT("height layer: Octaves must lie in 1..%d (is %d)"), MaxOctaves, H.Octaves);
	}
	for (int32 Index = 0; Index < In.Stamps.Num(); ++Index)
	{
		const FVoxelStampLayer& Stamp = In.Stamps[Index];
		if (!std::isfinite(Stamp.Center.X) || !std::isfinite(Stamp.Center.Y) || !std::isfinite(Stamp.Center.Z))
		{
			return FString::Printf(TEXT("stamp %d: Center must be finite"), Index);
		}
		// A sphere is judged by X alone, matching what SphereDistance reads, so its unused Y and Z
		// may hold anything.
		const bool bExtentOk = Stamp.Shape == EVoxelStampShape::Sphere
			? IsPositiveFinite(Stamp.Extent.X)
			: IsPositiveFinite(Stamp.Extent.X) && IsPositiveFinite(Stamp.Extent.Y) && IsPositiveFinite(Stamp.Extent.Z);
		if (!bExtentOk)
		{
			return FString::Printf(TEXT("stamp %d: Extent must be positive"), Index);
		}
		if (uint8(Stamp.Material) >= uint8(EVoxelMaterial::Count))
		{
			return FString::Printf(TEXT("stamp %d: unknown material %d"), Index, int32(Stamp.Material));
		}
	}
	const FVoxelMaterialRules& M = In.Materials;
	if (!std::isfinite(M.TopsoilDepth) || !std::isfinite(M.DirtDepth) || !std::isfinite(M.SandBelowHeight) || !std::isfinite(M.RockSlope))
	{
		return TEXT("material rules: every value must be a finite number");
	}
	for (int32 Index = 0; Index < In.Metadata.Num(); ++Index)
	{
		const FVoxelMetadataLayer& Layer = In.Metadata[Index];
		if (Layer.Name.IsNone())
		{
			return FString::Printf(TEXT("metadata layer %d: it has no Name"), Index);
		}
		// Names must be unique because a lookup by name yields a single layer, and two layers of
		// one name would also share a noise seed.
		for (int32 Earlier = 0; Earlier < Index; ++Earlier)
		{
			if (In.Metadata[Earlier].Name == Layer.Name)
			{
				return FString::Printf(TEXT("metadata layer %d: the name %s is taken by layer %d"), Index, *Layer.Name.ToString(), Earlier);
			}
		}
		if (!IsPositiveFinite(Layer.FeatureSize))
		{
			return FString::Printf(TEXT("metadata layer %s: FeatureSize must be positive (is %s)"), *Layer.Name.ToString(),
				*FString::SanitizeFloat(Layer.FeatureSize));
		}
		if (Layer.Octaves < 1 || Layer.Octaves > MaxOctaves)
		{
			return FString::Printf(TEXT("metadata layer %s: Octaves must lie in 1..%d (is %d)"), *Layer.Name.ToString(), MaxOctaves, Layer.Octaves);
		}
		if (!std::isfinite(Layer.Bias) || !std::isfinite(Layer.Contrast))
		{
			return FString::Printf(TEXT("metadata layer %s: Bias and Contrast must be finite numbers"), *Layer.Name.ToString());
		}
	}
	return FString();
}

double FVoxelTerrain::GetBaseHeight(double X, double Y) const
{
	const FVoxelHeightLayer& H = Settings.Height;
	// Dividing by FeatureSize stretches the noise, so larger values give wider hills. Noise lies
	// roughly in [-1, 1], so BaseHeight 1000 and Amplitude 200 with noise 0.5 give a height of
	// 1100.
	const double Noise = HeightNoise.Fractal2D(X / H.FeatureSize, Y / H.FeatureSize, H.Octaves, H.Lacunarity, H.Persistence);
	return H.BaseHeight + H.Amplitude * Noise;
}

// Costs five height evaluations, one at the point and four for the slope, which is why a column is
// computed once and reused for its samples.
FVoxelTerrain::FColumn FVoxelTerrain::EvaluateColumn(double X, double Y) const
{
	const FVoxelMaterialRules& Rules = Settings.Materials;
	FColumn Column;
	Column.Height = GetBaseHeight(X, Y);

	const double SX = GetBaseHeight(X + SlopeProbe, Y) - GetBaseHeight(X - SlopeProbe, Y);
	const double SY = GetBaseHeight(X, Y + SlopeProbe) - GetBaseHeight(X, Y - SlopeProbe);
	const double Run = 2.0 * SlopeProbe;
	// Compares squared rises with the squared limit, which avoids a root and a division. The run
	// is 100 units, so with RockSlope 1 the threshold is 10000: rises of 80 and 70 sum to 11300
	// and count as steep.
	Column.bSteep = SX * SX + SY * SY > Rules.RockSlope * Rules.RockSlope * Run * Run;
	Column.TopMaterial = Column.Height < Rules.SandBelowHeight ? EVoxelMaterial::Sand : EVoxelMaterial::Grass;
	return Column;
}

void FVoxelTerrain::EvaluateSample(const FColumn& Column, const FVector& Point, double& OutDensity, EVoxelMaterial& OutMaterial) const
{
	const FVoxelMaterialRules& Rules = Settings.Materials;
	// A vertical offset and not the true distance to a sloping surface. At height 500 a point at Z
	// 450 has density -50 and depth 50; above the ground the depth is negative.
	double Density = Point.Z - Column.Height;
	const double Depth = -Density;
	EVoxelMaterial Material;
	// Steep columns are rock at any depth, so cliffs show no topsoil. Points in the air get a
	// material by the same tests.
	if (Depth > Rules.DirtDepth || Column.bSteep)
	{
		Material = EVoxelMaterial::Rock;
	}
	else if (Depth > Rules.TopsoilDepth)
	{
		Material = EVoxelMaterial::Dirt;
	}
	else
	{
		Material = Column.TopMaterial;
	}

	// Stamps apply in array order, each to the result of those before it, so an Add after a carve
	// can fill the hole again. Add keeps the smaller density and takes over the material only
	// where it wins; a tie keeps the earlier one.
	for (const FVoxelStampLayer& Stamp : Settings.Stamps)
	{
		const double Distance = Stamp.Shape == EVoxelStampShape::Sphere ? SphereDistance(Point, Stamp) : BoxDistance(Point, Stamp);
		if (Stamp.Operation == EVoxelStampOperation::Add)
		{
			if (Distance < Density)
			{
				Density = Distance;
				Material = Stamp.Material;
			}
		}
		else if (-Distance > Density)
		{
			// Carving keeps the larger of the field and the negated stamp. Ground at -50 that lies
			// 30 inside the stamp becomes +30, which is air. The material stays, so the walls of a
			// hole show the ground they were cut from.
			Density = -Distance;
		}
	}

	OutDensity = Density;
	OutMaterial = Material;
}

// Evaluates a whole column for a single point; SampleBlock is the cheaper way to read many points.
double FVoxelTerrain::GetDensity(const FVector& Point) const
{
	double Density;
	EVoxelMaterial Material;
	EvaluateSample(EvaluateColumn(Point.X, Point.Y), Point, Density, Material);
	return Density;
}

EVoxelMaterial FVoxelTerrain::GetMaterial(const FVector& Point) const
{
	double Density;
	EVoxelMaterial Material;
	EvaluateSample(EvaluateColumn(Point.X, Point.Y), Point, Density, Material);
	return Material;
}

void FVoxelTerrain::SampleBlock(const FIntVector& First, const FIntVector& Count, double VoxelSize, FVoxelSampleBlock& Out) const
{
	Out.First = First;
	Out.Count = Count;
	const int32 Total = Count.X * Count.Y * Count.Z;
	Out.Density.SetNum(Total);
	Out.Material.SetNum(Total);

	for (int32 J = 0; J < Count.Y; ++J)
	{
		for (int32 I = 0; I < Count.X; ++I)
		{
			// Computed from the lattice index each time and not by adding steps, so blocks that
			// share a lattice point get identical coordinates and therefore identical samples,
			// with no drift between neighbours.
			const double X = double(First.X + I) * VoxelSize;
			const double Y = double(First.Y + J) * VoxelSize;
			// Kept outside the Z loop: a block of 34 points per axis needs 1156 column evaluations
			// instead of 39304.
			const FColumn Column = EvaluateColumn(X, Y);
			for (int32 K = 0; K < Count.Z; ++K)
			{
				const FVector Point(X, Y, double(First.Z + K) * VoxelSize);
				double Density;
				EVoxelMaterial Material;
				EvaluateSample(Column, Point, Density, Material);
				const int32 Index = Out.Index(I, J, K);
				Out.Density[Index] = Density;
				Out.Material[Index] = uint8(Material);
			}
		}
	}
}
