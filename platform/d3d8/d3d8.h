// The Direct3D 8 shaped interface of our software device: the types, constants and interfaces
// the engine's graphics code calls. Values the engine relies on (format numbers, state numbers,
// blend factors, result codes) are the documented ones; the rest are ours.
#pragma once

#include "platform/kernel/Types.h"
#include "platform/kernel/Unknown.h"

#define D3D_SDK_VERSION 220

typedef DWORD D3DCOLOR;
// Channels are cut to their low 8 bits, not clamped, so 256 becomes 0. Alpha 255 with 16, 32, 48
// gives 0xFF102030.
#define D3DCOLOR_ARGB(a, r, g, b) \
  ((D3DCOLOR)((((a) & 0xff) << 24) | (((r) & 0xff) << 16) | (((g) & 0xff) << 8) | ((b) & 0xff)))

// ---- Result codes ----
#define MAKE_D3DHRESULT(code) ((HRESULT)(0x88760000u | (code)))
#define D3D_OK S_OK
// The base 0x88760000 has the top bit set, so these codes are negative as an HRESULT and count as
// failures. D3DERR_INVALIDCALL is 2156, or 0x86C, which makes 0x8876086C.
#define D3DERR_WRONGTEXTUREFORMAT MAKE_D3DHRESULT(2072)
#define D3DERR_UNSUPPORTEDCOLOROPERATION MAKE_D3DHRESULT(2073)
#define D3DERR_UNSUPPORTEDCOLORARG MAKE_D3DHRESULT(2074)
#define D3DERR_UNSUPPORTEDALPHAOPERATION MAKE_D3DHRESULT(2075)
#define D3DERR_UNSUPPORTEDALPHAARG MAKE_D3DHRESULT(2076)
#define D3DERR_TOOMANYOPERATIONS MAKE_D3DHRESULT(2077)
#define D3DERR_CONFLICTINGTEXTUREFILTER MAKE_D3DHRESULT(2078)
#define D3DERR_UNSUPPORTEDFACTORVALUE MAKE_D3DHRESULT(2079)
#define D3DERR_CONFLICTINGRENDERSTATE MAKE_D3DHRESULT(2081)
#define D3DERR_UNSUPPORTEDTEXTUREFILTER MAKE_D3DHRESULT(2082)
#define D3DERR_CONFLICTINGTEXTUREPALETTE MAKE_D3DHRESULT(2086)
#define D3DERR_DRIVERINTERNALERROR MAKE_D3DHRESULT(2087)
#define D3DERR_NOTFOUND MAKE_D3DHRESULT(2150)
#define D3DERR_MOREDATA MAKE_D3DHRESULT(2151)
// In Direct3D 8 a lost device cannot be reset yet, while D3DERR_DEVICENOTRESET says that Reset may
// now be called. A caller has to tell the two apart.
#define D3DERR_DEVICELOST MAKE_D3DHRESULT(2152)
#define D3DERR_DEVICENOTRESET MAKE_D3DHRESULT(2153)
#define D3DERR_NOTAVAILABLE MAKE_D3DHRESULT(2154)
// Its code lies outside the run of the others because Direct3D took it over from DirectDraw.
#define D3DERR_OUTOFVIDEOMEMORY MAKE_D3DHRESULT(380)
#define D3DERR_INVALIDDEVICE MAKE_D3DHRESULT(2155)
#define D3DERR_INVALIDCALL MAKE_D3DHRESULT(2156)
#define D3DERR_DRIVERINVALIDCALL MAKE_D3DHRESULT(2157)

// ---- Formats ----
#define VELMORA_MAKEFOURCC(a, b, c, d) \
  ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

// The names list the channels from the high bits of the pixel down. On a little-endian machine an
// A8R8G8B8 pixel therefore lies in memory as blue, green, red, alpha.
enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  // Red is in bits 11-15, green in 5-10 and blue in 0-4, so full red is 0xF800 and full green
  // 0x07E0.
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A8P8 = 40,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_A4L4 = 52,
  D3DFMT_V8U8 = 60,
  D3DFMT_L6V5U5 = 61,
  D3DFMT_X8L8V8U8 = 62,
  D3DFMT_Q8W8V8U8 = 63,
  D3DFMT_V16U16 = 64,
  D3DFMT_W11V11U10 = 65,
  // In Direct3D 8 this is the depth format an application may lock; D3DFMT_D16 has the same depth
  // but a layout the driver may choose.
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
  // Not a pixel format: a vertex buffer reports it in the Format field of its description.
  D3DFMT_VERTEXDATA = 100,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
  // The first character goes into the lowest byte, so the four read in order in little-endian
  // memory: DXT1 is 0x31545844. These values lie far above the numbered formats, so a table
  // indexed by format cannot cover both.
  D3DFMT_UYVY = VELMORA_MAKEFOURCC('U', 'Y', 'V', 'Y'),
  D3DFMT_YUY2 = VELMORA_MAKEFOURCC('Y', 'U', 'Y', '2'),
  D3DFMT_DXT1 = VELMORA_MAKEFOURCC('D', 'X', 'T', '1'),
  D3DFMT_DXT2 = VELMORA_MAKEFOURCC('D', 'X', 'T', '2'),
  D3DFMT_DXT3 = VELMORA_MAKEFOURCC('D', 'X', 'T', '3'),
  D3DFMT_DXT4 = VELMORA_MAKEFOURCC('D', 'X', 'T', '4'),
  D3DFMT_DXT5 = VELMORA_MAKEFOURCC('D', 'X', 'T', '5'),
  // The DWORD base already fixes the size of the enum, so this value does not decide it.
  D3DFMT_FORCE_DWORD = 0x7fffffff
};

// DEFAULT is zero, so a cleared record means DEFAULT. Textures and vertex buffers tell DeviceChild
// whether they are in that pool, so the choice matters even though a vertex buffer's bytes are in
// plain memory either way.
enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

enum D3DRESOURCETYPE : DWORD {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7
};

enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DBACKBUFFER_TYPE : DWORD { D3DBACKBUFFER_TYPE_MONO = 0 };

// Usage flags.
#define D3DUSAGE_RENDERTARGET 0x00000001u
// Usage flags combine by OR. A texture that has D3DUSAGE_RENDERTARGET among them gets a single
// level, whatever chain was asked for.
#define D3DUSAGE_DEPTHSTENCIL 0x00000002u
#define D3DUSAGE_WRITEONLY 0x00000008u
#define D3DUSAGE_DYNAMIC 0x00000200u

// Lock flags.
#define D3DLOCK_READONLY 0x00000010u
#define D3DLOCK_NOSYSLOCK 0x00000800u
#define D3DLOCK_NOOVERWRITE 0x00001000u
#define D3DLOCK_DISCARD 0x00002000u

// Behaviour flags of CreateDevice.
#define D3DCREATE_FPU_PRESERVE 0x00000002u
#define D3DCREATE_MULTITHREADED 0x00000004u
#define D3DCREATE_PUREDEVICE 0x00000010u
// Direct3D 8 expects one of the three vertex processing flags, while the other behaviour flags can
// be added to it.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020u
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040u
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080u

// Clear flags.
#define D3DCLEAR_TARGET 0x00000001u
#define D3DCLEAR_ZBUFFER 0x00000002u
#define D3DCLEAR_STENCIL 0x00000004u

// ---- Vertex formats ----
#define D3DFVF_XYZ 0x002u
#define D3DFVF_XYZRHW 0x004u
// The position is a code inside this mask, not a set of separate bits. The value 0x006 contains
// the bits of both XYZ and XYZRHW yet is neither, which is why DecodeFvf masks first and then
// compares for equality.
#define D3DFVF_POSITION_MASK 0x00Eu
#define D3DFVF_NORMAL 0x010u
#define D3DFVF_PSIZE 0x020u
#define D3DFVF_DIFFUSE 0x040u
#define D3DFVF_SPECULAR 0x080u
#define D3DFVF_TEXCOUNT_MASK 0xF00u
// The number of texture sets is a count in bits 8-11: 0x200 shifted down by 8 is 2. The field can
// hold up to 15, but DecodeFvf refuses more than 8.
#define D3DFVF_TEXCOUNT_SHIFT 8
// Zero, so it cannot be tested with a bitwise and; mask the count out and compare.
#define D3DFVF_TEX0 0x000u
#define D3DFVF_TEX1 0x100u
#define D3DFVF_TEX2 0x200u
#define D3DFVF_TEX3 0x300u
#define D3DFVF_TEX4 0x400u

// Draw calls take a count of primitives, not vertices. For n primitives a point list needs n
// vertices, a line list 2n, a line strip n + 1, a triangle list 3n, and a strip or fan n + 2. Two
// triangles take 6 vertices as a list but 4 as a strip.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6
};

// ---- Render states ----
enum D3DRENDERSTATETYPE : DWORD {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_LINEPATTERN = 10,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_ZVISIBLE = 30,
  D3DRS_FOGCOLOR = 34,
  D3DRS_FOGTABLEMODE = 35,
  // Fog start, end and density are floats handed over as their bit pattern in the DWORD value: 1.0
  // is 0x3F800000, not 1. Converting the number instead would give a value close to zero.
  D3DRS_FOGSTART = 36,
  D3DRS_FOGEND = 37,
  D3DRS_FOGDENSITY = 38,
  D3DRS_EDGEANTIALIAS = 40,
  D3DRS_ZBIAS = 47,
  D3DRS_RANGEFOGENABLE = 48,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  // The mask is applied to both the reference and the stored stencil value before they are
  // compared. With mask 0x0F, reference 0x12 equals a stored 0x32, as both become 2.
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  // A D3DCOLOR, read by stages whose argument is D3DTA_TFACTOR.
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_WRAP0 = 128,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_FOGVERTEXMODE = 140,
  D3DRS_COLORVERTEX = 141,
  D3DRS_LOCALVIEWER = 142,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_SPECULARMATERIALSOURCE = 146,
  D3DRS_AMBIENTMATERIALSOURCE = 147,
  D3DRS_EMISSIVEMATERIALSOURCE = 148,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_CLIPPLANEENABLE = 152,
  D3DRS_SOFTWAREVERTEXPROCESSING = 153,
  // Another float passed as its bits, like the fog distances.
  D3DRS_POINTSIZE = 154,
  D3DRS_MULTISAMPLEANTIALIAS = 161,
  D3DRS_MULTISAMPLEMASK = 162,
  // One bit per channel: 1 red, 2 green, 4 blue, 8 alpha. So 15 writes the whole pixel and 7
  // leaves the target's alpha as it was.
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_BLENDOP = 171,
  D3DRS_FORCE_DWORD = 0x7fffffff
};

enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
// The value names the winding that is thrown away, not the one that is kept. Zero is not a member,
// so culling is turned off with D3DCULL_NONE.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };

// The new value stands on the left: LESS passes when it is below the stored one. Less 1, the
// number is three bits for less (1), equal (2) and greater (4): LESSEQUAL is 4, giving 3, less or
// equal; NOTEQUAL is 6, giving 5, less or greater. Renumbering would break code that uses this.
enum D3DCMPFUNC : DWORD {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8
};

// The factors scale source and destination before D3DBLENDOP joins them. With SRCALPHA and
// INVSRCALPHA, a source of 200 at alpha 0.25 over 100 gives 50 + 75 = 125.
enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  // For colour, the smaller of the source alpha and one minus the destination alpha; for alpha,
  // one.
  D3DBLEND_SRCALPHASAT = 11,
  // Set as the source factor, this and the next one fix both factors and override the
  // destination's choice.
  D3DBLEND_BOTHSRCALPHA = 12,
  D3DBLEND_BOTHINVSRCALPHA = 13
};

// SUBTRACT is source minus destination and REVSUBTRACT destination minus source, so swapping them
// turns most results into a clamped zero.
enum D3DBLENDOP : DWORD {
  D3DBLENDOP_ADD = 1,
  D3DBLENDOP_SUBTRACT = 2,
  D3DBLENDOP_REVSUBTRACT = 3,
  D3DBLENDOP_MIN = 4,
  D3DBLENDOP_MAX = 5
};

// ---- Texture stages ----
enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  // The four matrix entries are floats passed as their bits, as are the luminance scale and offset
  // further down.
  D3DTSS_BUMPENVMAT00 = 7,
  D3DTSS_BUMPENVMAT01 = 8,
  D3DTSS_BUMPENVMAT10 = 9,
  D3DTSS_BUMPENVMAT11 = 10,
  // Picks which of the vertex's texture coordinate sets the stage reads, so two stages can share
  // one set. In Direct3D 8 the high 16 bits can also ask for generated coordinates.
  D3DTSS_TEXCOORDINDEX = 11,
  // In Direct3D 8 addressing and filtering belong to the texture stage; there is no separate
  // sampler to set them on.
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_BORDERCOLOR = 15,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
  // A float passed as its bits.
  D3DTSS_MIPMAPLODBIAS = 19,
  // The largest level that may be used, counted from 0, the full size: 2 keeps levels 0 and 1 out
  // of use.
  D3DTSS_MAXMIPLEVEL = 20,
  D3DTSS_MAXANISOTROPY = 21,
  D3DTSS_BUMPENVLSCALE = 22,
  D3DTSS_BUMPENVLOFFSET = 23,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
  D3DTSS_ADDRESSW = 25,
  // The third argument of operations that take three; those listed in D3DTEXTUREOP take at most
  // two.
  D3DTSS_COLORARG0 = 26,
  D3DTSS_ALPHAARG0 = 27,
  D3DTSS_RESULTARG = 28,
  D3DTSS_FORCE_DWORD = 0x7fffffff
};

// The first stage whose colour operation is DISABLE ends the chain, and later stages are not run.
// The results of the others are clamped to the 0 to 1 range between stages in the fixed pipeline.
enum D3DTEXTUREOP : DWORD {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  // Multiplies, then doubles: 0.5 and 0.5 give 0.5, where MODULATE gives 0.25.
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  // Adds and takes off 0.5, so an argument of 0.5 changes nothing: 0.75 and 0.5 give 0.75.
  D3DTOP_ADDSIGNED = 8,
  D3DTOP_ADDSIGNED2X = 9,
  D3DTOP_SUBTRACT = 10,
  // The sum less the product, which cannot pass 1 for inputs up to 1: 0.5 and 0.5 give 0.75.
  D3DTOP_ADDSMOOTH = 11,
  // The blend operations mix arg1 by an alpha and arg2 by its complement; they differ in where the
  // alpha comes from. With alpha 0.25, 0.8 and 0.4 give 0.2 + 0.3 = 0.5.
  D3DTOP_BLENDDIFFUSEALPHA = 12,
  D3DTOP_BLENDTEXTUREALPHA = 13,
  D3DTOP_BLENDFACTORALPHA = 14,
  // For a texture whose colour is already multiplied by its alpha: arg1 is added whole, and arg2
  // is scaled by one minus the alpha.
  D3DTOP_BLENDTEXTUREALPHAPM = 15,
  D3DTOP_BLENDCURRENTALPHA = 16
};

// Texture arguments and their modifiers.
#define D3DTA_SELECTMASK 0x0000000fu
// Zero, so it has to be recognised by comparing after D3DTA_SELECTMASK, not by testing a bit. The
// modifiers lie above the mask and are added by OR: D3DTA_TEXTURE with D3DTA_COMPLEMENT is 0x12,
// one minus the texture.
#define D3DTA_DIFFUSE 0x00000000u
// The result of the stage before; in stage 0, which has none, it means the diffuse colour.
#define D3DTA_CURRENT 0x00000001u
#define D3DTA_TEXTURE 0x00000002u
#define D3DTA_TFACTOR 0x00000003u
#define D3DTA_SPECULAR 0x00000004u
#define D3DTA_TEMP 0x00000005u
#define D3DTA_COMPLEMENT 0x00000010u
#define D3DTA_ALPHAREPLICATE 0x00000020u

// NONE is meant for the mip filter, where it turns mipmapping off and leaves level 0 in use.
enum D3DTEXTUREFILTERTYPE : DWORD {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
  D3DTEXF_FLATCUBIC = 4,
  D3DTEXF_GAUSSIANCUBIC = 5
};

enum D3DTEXTUREADDRESS : DWORD {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
  D3DTADDRESS_MIRRORONCE = 5
};

// ---- Transforms ----
enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  // The texture matrices are numbered in a row, so stage n has D3DTS_TEXTURE0 + n, for n from 0 to
  // 7.
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE1 = 17,
  D3DTS_TEXTURE2 = 18,
  D3DTS_TEXTURE3 = 19,
  D3DTS_TEXTURE4 = 20,
  D3DTS_TEXTURE5 = 21,
  D3DTS_TEXTURE6 = 22,
  D3DTS_TEXTURE7 = 23,
  D3DTS_FORCE_DWORD = 0x7fffffff
};
// World matrices start at 256, clear of the named states: index 1 is 257. The results are not
// enumerators, but the DWORD base of the enum makes them valid values of it.
#define D3DTS_WORLDMATRIX(index) (D3DTRANSFORMSTATETYPE)((index) + 256)
#define D3DTS_WORLD D3DTS_WORLDMATRIX(0)

// ---- Records ----
struct D3DVECTOR {
  float x;
  float y;
  float z;
};

struct D3DCOLORVALUE {
  float r;
  float g;
  float b;
  float a;
};

// Two views of the same 16 floats. The names count from 1, row first, and the array from 0, so _41
// is m[3][0]. With the row vectors of Direct3D the translation is in _41, _42 and _43.
struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

// The right and bottom edges are outside the rectangle: 0, 0, 640, 480 covers 640 by 480 pixels.
struct D3DRECT {
  LONG x1;
  LONG y1;
  LONG x2;
  LONG y2;
};

// Depth from 0 to 1 is mapped into MinZ to MaxZ: with 0.5 and 1, a depth of 0.5 becomes 0.75. The
// position is unsigned, so a viewport cannot start left of or above the target.
struct D3DVIEWPORT8 {
  DWORD X;
  DWORD Y;
  DWORD Width;
  DWORD Height;
  float MinZ;
  float MaxZ;
};

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};

enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// The type decides which fields count: a directional light uses Direction but neither Position nor
// Range, and the cone fields are for spots. Brightness falls as 1 / (A0 + A1 * d + A2 * d * d);
// with 1, 0 and 0.25 a vertex at distance 2 gets half. Theta and Phi are in radians.
struct D3DLIGHT8 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};
// The type is 4 bytes, three colours 48, two vectors 24 and seven floats 28. A member that changes
// its size or brings in padding stops the build here.
static_assert(sizeof(D3DLIGHT8) == 104, "the light record is 104 bytes");

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

// CreateDevice and Reset take this through a pointer to non-const, so the caller's copy may be
// written to. AutoDepthStencilFormat counts when EnableAutoDepthStencil is set.
struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT FullScreen_PresentationInterval;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width;
  UINT Height;
};

// Size is in bytes; the number of vertices follows from the stride the caller uses. FVF is the
// code given at creation, which the buffer stores without checking it.
struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};

// Step from row to row by Pitch, in bytes, not by width times pixel size. Rows are 4-byte aligned,
// so a surface 3 pixels wide at 16 bits has 6 bytes of pixels and a pitch of 8.
struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

// ---- Capabilities ----
#define D3DCAPS2_FULLSCREENGAMMA 0x00020000u
#define D3DCAPS2_DYNAMICTEXTURES 0x20000000u

#define D3DDEVCAPS_EXECUTESYSTEMMEMORY 0x00000010u
#define D3DDEVCAPS_TLVERTEXSYSTEMMEMORY 0x00000040u
#define D3DDEVCAPS_TLVERTEXVIDEOMEMORY 0x00000080u
#define D3DDEVCAPS_TEXTURESYSTEMMEMORY 0x00000100u
#define D3DDEVCAPS_TEXTUREVIDEOMEMORY 0x00000200u
#define D3DDEVCAPS_DRAWPRIMTLVERTEX 0x00000400u
#define D3DDEVCAPS_CANRENDERAFTERFLIP 0x00000800u
#define D3DDEVCAPS_DRAWPRIMITIVES2 0x00002000u
#define D3DDEVCAPS_DRAWPRIMITIVES2EX 0x00008000u
#define D3DDEVCAPS_HWTRANSFORMANDLIGHT 0x00010000u
#define D3DDEVCAPS_HWRASTERIZATION 0x00080000u

#define D3DPTEXTURECAPS_PERSPECTIVE 0x00000001u
#define D3DPTEXTURECAPS_POW2 0x00000002u
#define D3DPTEXTURECAPS_ALPHA 0x00000004u
#define D3DPTEXTURECAPS_SQUAREONLY 0x00000020u
// Together with the POW2 bit this means that other sizes are accepted under conditions, such as
// clamped addressing and no mipmaps; POW2 by itself rules them out.
#define D3DPTEXTURECAPS_NONPOW2CONDITIONAL 0x00000100u
#define D3DPTEXTURECAPS_MIPMAP 0x00004000u

#define D3DPTFILTERCAPS_MINFPOINT 0x00000100u
#define D3DPTFILTERCAPS_MINFLINEAR 0x00000200u
#define D3DPTFILTERCAPS_MINFANISOTROPIC 0x00000400u
#define D3DPTFILTERCAPS_MAGFPOINT 0x01000000u
#define D3DPTFILTERCAPS_MAGFLINEAR 0x02000000u
#define D3DPTFILTERCAPS_MAGFANISOTROPIC 0x04000000u

#define D3DPTADDRESSCAPS_WRAP 0x00000001u
#define D3DPTADDRESSCAPS_MIRROR 0x00000002u
#define D3DPTADDRESSCAPS_CLAMP 0x00000004u

// One bit for each D3DCMPFUNC value, at position value - 1: eight functions fill 0xFF.
#define D3DPCMPCAPS_ALL 0x000000FFu
// The same scheme for the thirteen D3DBLEND values, which fill 0x1FFF.
#define D3DPBLENDCAPS_ALL 0x00001FFFu

#define D3DPMISCCAPS_CULLNONE 0x00000010u
#define D3DPMISCCAPS_CULLCW 0x00000020u
#define D3DPMISCCAPS_CULLCCW 0x00000040u

#define D3DPSHADECAPS_COLORGOURAUDRGB 0x00000008u
#define D3DPSHADECAPS_ALPHAGOURAUDBLEND 0x00004000u

// The bit for an operation is at its D3DTEXTUREOP number less 1: MODULATE is 4, so 0x8, and
// SUBTRACT is 10, so 0x200.
#define D3DTEXOPCAPS_DISABLE 0x00000001u
#define D3DTEXOPCAPS_SELECTARG1 0x00000002u
#define D3DTEXOPCAPS_SELECTARG2 0x00000004u
#define D3DTEXOPCAPS_MODULATE 0x00000008u
#define D3DTEXOPCAPS_MODULATE2X 0x00000010u
#define D3DTEXOPCAPS_MODULATE4X 0x00000020u
#define D3DTEXOPCAPS_ADD 0x00000040u
#define D3DTEXOPCAPS_ADDSIGNED 0x00000080u
#define D3DTEXOPCAPS_SUBTRACT 0x00000200u
#define D3DTEXOPCAPS_BLENDDIFFUSEALPHA 0x00000800u
#define D3DTEXOPCAPS_BLENDTEXTUREALPHA 0x00001000u
#define D3DTEXOPCAPS_BLENDCURRENTALPHA 0x00008000u

#define D3DPRESENT_INTERVAL_DEFAULT 0x00000000u
#define D3DPRESENT_INTERVAL_ONE 0x00000001u
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000u

// The low 16 bits of FVFCaps are a number, the count of texture sets, not flags.
#define D3DFVFCAPS_TEXCOORDCOUNTMASK 0x0000FFFFu

// Version 1.1 is 0xFFFF0101. The high word tells a pixel program from a vertex one, and within one
// kind a later version compares greater. The parts are not masked, so a minor number above 255
// would spill into the major.
#define D3DPS_VERSION(major, minor) (0xFFFF0000u | ((major) << 8) | (minor))
#define D3DVS_VERSION(major, minor) (0xFFFE0000u | ((major) << 8) | (minor))

// ---- Pixel shader tokens (versions 1.0 and 1.1) ----
// A program is its version token, then instructions, each an instruction token followed by its
// parameter tokens (destination first), and the end token.
#define D3DPS_END() 0x0000FFFFu

// Instruction token: the opcode in bits 0-15; bit 30 marks a co-issued instruction. A comment
// is an instruction token that holds its length in DWORDs in bits 16-30, the DWORDs following.
enum D3DSHADER_INSTRUCTION_OPCODE_TYPE : DWORD {
  D3DSIO_NOP = 0,
  D3DSIO_MOV = 1,
  D3DSIO_ADD = 2,
  D3DSIO_SUB = 3,
  // Multiplies the first two sources and adds the third.
  D3DSIO_MAD = 4,
  D3DSIO_MUL = 5,
  D3DSIO_DP3 = 8,
  // Mixes by the first source: s0 * s1 + (1 - s0) * s2. With 0.25, 0.8 and 0.4 that is 0.5.
  D3DSIO_LRP = 18,
  D3DSIO_TEXCOORD = 64,
  D3DSIO_TEXKILL = 65,
  D3DSIO_TEX = 66,
  D3DSIO_TEXBEM = 67,
  D3DSIO_TEXBEML = 68,
  D3DSIO_TEXREG2AR = 69,
  D3DSIO_TEXREG2GB = 70,
  // The matrix operations come in groups: a PAD works out one row and a later instruction of the
  // same size finishes the product, so they cannot be read one at a time.
  D3DSIO_TEXM3x2PAD = 71,
  D3DSIO_TEXM3x2TEX = 72,
  D3DSIO_TEXM3x3PAD = 73,
  D3DSIO_TEXM3x3TEX = 74,
  D3DSIO_TEXM3x3SPEC = 76,
  D3DSIO_TEXM3x3VSPEC = 77,
  // In these versions the test is on the alpha of r0: above 0.5 picks the second source, otherwise
  // the third.
  D3DSIO_CND = 80,
  // Its destination is followed by four raw floats, not parameter tokens. Bit 31 there is the
  // sign, so 1.0 (0x3F800000) has it clear; a reader must step over them by count.
  D3DSIO_DEF = 81,
  D3DSIO_COMMENT = 0xFFFE,
  D3DSIO_END = 0xFFFF,
};
// Mask before comparing: a co-issued MOV is 0x40000001, which does not equal D3DSIO_MOV as it
// stands.
#define D3DSI_OPCODE_MASK 0x0000FFFFu
#define D3DSI_COISSUE 0x40000000u
#define D3DSI_COMMENTSIZE_SHIFT 16
// The length field takes in bit 30, the co-issue bit, so a reader has to check for a comment
// before it tests D3DSI_COISSUE.
#define D3DSI_COMMENTSIZE_MASK 0x7FFF0000u
// Five DWORDs give 0x0005FFFE, and a reader skips six tokens with this one. The length is cut to
// 15 bits, so 32767 is the most and 32768 would come out as 0.
#define D3DSHADER_COMMENT(dwords) ((((DWORD)(dwords) << D3DSI_COMMENTSIZE_SHIFT) & D3DSI_COMMENTSIZE_MASK) | D3DSIO_COMMENT)

// Parameter token: bit 31 always set, the register type in bits 28-30, its number in bits 0-10.
#define D3DSP_REGNUM_MASK 0x000007FFu
#define D3DSP_REGTYPE_SHIFT 28
#define D3DSP_REGTYPE_MASK 0x70000000u
// These are plain numbers, to be shifted by D3DSP_REGTYPE_SHIFT, unlike the source modifiers
// below. Constant c5 is 0x80000000 | 0x20000000 | 5, or 0xA0000005.
enum D3DSHADER_PARAM_REGISTER_TYPE : DWORD {
  D3DSPR_TEMP = 0,     // r
  D3DSPR_INPUT = 1,    // v
  D3DSPR_CONST = 2,    // c
  D3DSPR_TEXTURE = 3,  // t
};

// Destination: the write mask in bits 16-19, the result modifier in 20-23, the result shift (a
// signed power of two: 1 is _x2, 2 is _x4, 15 is _d2) in 24-27.
#define D3DSP_WRITEMASK_0 0x00010000u  // red
#define D3DSP_WRITEMASK_1 0x00020000u  // green
#define D3DSP_WRITEMASK_2 0x00040000u  // blue
#define D3DSP_WRITEMASK_3 0x00080000u  // alpha
// A destination writing all of r0 is 0x800F0000; with red, green and blue alone it is 0x80070000.
#define D3DSP_WRITEMASK_ALL 0x000F0000u
#define D3DSP_DSTMOD_SHIFT 20
#define D3DSP_DSTMOD_MASK 0x00F00000u
#define D3DSPDM_NONE 0x00000000u
#define D3DSPDM_SATURATE 0x00100000u
#define D3DSP_DSTSHIFT_SHIFT 24
// The four bits are signed: 8 and above stand for the value less 16, so 15 is -1, a halving. Read
// as unsigned, it would be a huge scale.
#define D3DSP_DSTSHIFT_MASK 0x0F000000u

// Source: the swizzle in bits 16-23, two bits per channel (red's source in 16-17 ... alpha's in
// 22-23; 0 red, 1 green, 2 blue, 3 alpha), and the source modifier in 24-27.
#define D3DSP_SWIZZLE_SHIFT 16
#define D3DSP_SWIZZLE_MASK 0x00FF0000u
// 0xE4 is 11 10 01 00 in pairs of bits, from alpha down to red, so each channel reads itself. It
// has to be put in explicitly: a swizzle field of 0 would spread red over all four channels.
#define D3DSP_NOSWIZZLE 0x00E40000u
#define D3DSP_REPLICATEBLUE 0x00AA0000u
#define D3DSP_REPLICATEALPHA 0x00FF0000u
#define D3DSP_SRCMOD_SHIFT 24
// The same bits as D3DSP_DSTSHIFT_MASK; whether they hold a modifier or a shift depends on the
// token being a source or a destination.
#define D3DSP_SRCMOD_MASK 0x0F000000u
// Already shifted into place, so compare them with the masked token directly. For x = 0.75, BIAS
// gives x - 0.5 = 0.25, SIGN gives twice that, 0.5, and COMP gives 0.25.
enum D3DSHADER_PARAM_SRCMOD_TYPE : DWORD {
  D3DSPSM_NONE = 0u << D3DSP_SRCMOD_SHIFT,
  D3DSPSM_NEG = 1u << D3DSP_SRCMOD_SHIFT,      // -x
  D3DSPSM_BIAS = 2u << D3DSP_SRCMOD_SHIFT,     // x_bias
  D3DSPSM_BIASNEG = 3u << D3DSP_SRCMOD_SHIFT,  // -x_bias
  D3DSPSM_SIGN = 4u << D3DSP_SRCMOD_SHIFT,     // x_bx2
  D3DSPSM_SIGNNEG = 5u << D3DSP_SRCMOD_SHIFT,  // -x_bx2
  D3DSPSM_COMP = 6u << D3DSP_SRCMOD_SHIFT,     // 1-x
};

// Both IDirect3D8 and the device fill this record, so a caller can look at the limits before it
// creates a device. The shader versions are in the form of D3DPS_VERSION and D3DVS_VERSION.
struct D3DCAPS8 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD Caps;
  DWORD Caps2;
  DWORD Caps3;
  DWORD PresentationIntervals;
  DWORD CursorCaps;
  DWORD DevCaps;
  DWORD PrimitiveMiscCaps;
  DWORD RasterCaps;
  DWORD ZCmpCaps;
  DWORD SrcBlendCaps;
  DWORD DestBlendCaps;
  DWORD AlphaCmpCaps;
  DWORD ShadeCaps;
  DWORD TextureCaps;
  DWORD TextureFilterCaps;
  DWORD CubeTextureFilterCaps;
  DWORD VolumeTextureFilterCaps;
  DWORD TextureAddressCaps;
  DWORD VolumeTextureAddressCaps;
  DWORD LineCaps;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxVolumeExtent;
  DWORD MaxTextureRepeat;
  DWORD MaxTextureAspectRatio;
  DWORD MaxAnisotropy;
  float MaxVertexW;
  float GuardBandLeft;
  float GuardBandTop;
  float GuardBandRight;
  float GuardBandBottom;
  float ExtentsAdjust;
  DWORD StencilCaps;
  DWORD FVFCaps;
  DWORD TextureOpCaps;
  DWORD MaxTextureBlendStages;
  DWORD MaxSimultaneousTextures;
  DWORD VertexProcessingCaps;
  DWORD MaxActiveLights;
  DWORD MaxUserClipPlanes;
  DWORD MaxVertexBlendMatrices;
  DWORD MaxVertexBlendMatrixIndex;
  float MaxPointSize;
  DWORD MaxPrimitiveCount;
  DWORD MaxVertexIndex;
  DWORD MaxStreams;
  DWORD MaxStreamStride;
  DWORD VertexShaderVersion;
  DWORD MaxVertexShaderConst;
  DWORD PixelShaderVersion;
  float MaxPixelShaderValue;
};

// ---- Interfaces ----
struct IDirect3D8;
// Declared ahead because the interfaces name one another: GetDevice of a resource takes a device
// that is defined further down.
struct IDirect3DDevice8;
struct IDirect3DSurface8;
struct IDirect3DBaseTexture8;
struct IDirect3DTexture8;
struct IDirect3DVertexBuffer8;

// The destructor is protected and not virtual, here and in the interfaces below, so calling delete
// through an interface pointer does not compile; an object is let go with Release.
struct IDirect3DResource8 : public IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual D3DRESOURCETYPE GetType() = 0;

 protected:
  ~IDirect3DResource8() = default;
};

// Derives from IUnknown and not from IDirect3DResource8, so a surface has no GetType and cannot be
// passed where a resource is wanted.
struct IDirect3DSurface8 : public IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;

 protected:
  ~IDirect3DSurface8() = default;
};

struct IDirect3DBaseTexture8 : public IDirect3DResource8 {
  virtual DWORD GetLevelCount() = 0;

 protected:
  ~IDirect3DBaseTexture8() = default;
};

struct IDirect3DTexture8 : public IDirect3DBaseTexture8 {
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // The surface comes with a reference that the caller must release; until then it keeps the whole
  // texture alive.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  // The level must be the one that was locked, as the lock state is held by the level's surface.
  virtual HRESULT UnlockRect(UINT level) = 0;

 protected:
  ~IDirect3DTexture8() = default;
};

struct IDirect3DVertexBuffer8 : public IDirect3DResource8 {
  // Offset and size are in bytes, not vertices; size 0 stands for the rest of the buffer from
  // offset on.
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;

 protected:
  ~IDirect3DVertexBuffer8() = default;
};

struct IDirect3DDevice8 : public IUnknown {
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual UINT GetAvailableTextureMem() = 0;
  virtual HRESULT GetDirect3D(IDirect3D8** direct3d) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
  // dirtyRegion is a region record of the window layer; this device ignores it.
  virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                          const void* dirtyRegion) = 0;
  virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) = 0;
  // Levels of 0 asks for the full chain, 9 for 256x256, and too large a number is cut to it. A
  // render target gets one, so ask GetLevelCount for the number made.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture8** texture) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** buffer) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) = 0;
  virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) = 0;
  // The points pair with the rectangles by index: the pixels of rectangle i land with their top
  // left corner at point i. In Direct3D 8 the copy neither stretches nor converts formats.
  virtual HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
                            IDirect3DSurface8* destination, const POINT* destPoints) = 0;
  virtual HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) = 0;
  // By the COM rule a pointer returned through such a parameter carries a reference, which the
  // caller releases.
  virtual HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
  virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                  UINT stride) = 0;
  // The indices count from the start of vertexData, and minIndex with vertexCount bounds the ones
  // in use: 4 and 4 mean indices 4 to 7. indexFormat decides whether an index is read as 2 or 4
  // bytes.
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                         UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                         const void* vertexData, UINT stride) = 0;
  // This interface has no call that creates a vertex shader, so the handle is a vertex format
  // code, such as 0x144 for a transformed position with diffuse and one texture set.
  virtual HRESULT SetVertexShader(DWORD handle) = 0;
  virtual HRESULT GetVertexShader(DWORD* handle) = 0;
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) = 0;
  // No length is passed, so the program must finish with D3DPS_END or a reader would run on past
  // it.
  virtual HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) = 0;
  // In Direct3D 8 handle 0 takes the shader away and brings the texture stage operations back.
  virtual HRESULT SetPixelShader(DWORD handle) = 0;
  virtual HRESULT GetPixelShader(DWORD* handle) = 0;
  virtual HRESULT DeletePixelShader(DWORD handle) = 0;
  // count registers of four floats (r, g, b, a) from reg on.
  virtual HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) = 0;
  // The room needed is 16 bytes a register, so a count of 2 writes 8 floats.
  virtual HRESULT GetPixelShaderConstant(DWORD reg, void* data, DWORD count) = 0;

 protected:
  ~IDirect3DDevice8() = default;
};

struct IDirect3D8 : public IUnknown {
  virtual UINT GetAdapterCount() = 0;
  virtual UINT GetAdapterModeCount(UINT adapter) = 0;
  // Modes are numbered from 0 to GetAdapterModeCount - 1 for the same adapter.
  virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) = 0;
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, BOOL windowed) = 0;
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) = 0;

 protected:
  ~IDirect3D8() = default;
};

// Plain pointers that count no references. A const in front of such a name makes the pointer
// const, not the object.
typedef IDirect3D8* LPDIRECT3D8;
typedef IDirect3DDevice8* LPDIRECT3DDEVICE8;
typedef IDirect3DSurface8* LPDIRECT3DSURFACE8;
typedef IDirect3DTexture8* LPDIRECT3DTEXTURE8;
typedef IDirect3DBaseTexture8* LPDIRECT3DBASETEXTURE8;
typedef IDirect3DVertexBuffer8* LPDIRECT3DVERTEXBUFFER8;

// Null when Direct3D is not available (wrong SDK version, or refused by the test seam).
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
