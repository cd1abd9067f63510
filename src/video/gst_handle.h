// Owning handles for GStreamer objects, for both front ends. Each handle says at construction
// whether it takes over a reference the caller already owns (adopt) or adds one of its own
// (share), so that every reference is given back exactly once, on every path.
#pragma once

#include <gst/gst.h>

#include <utility>

namespace plate::video {

// How a type's references are taken and given back.
template <typename T>
struct GstRefTraits;

template <>
struct GstRefTraits<GstElement> {
    static void ref(GstElement* p) { gst_object_ref(p); }
    static void unref(GstElement* p) { gst_object_unref(p); }
};
template <>
struct GstRefTraits<GstBus> {
    static void ref(GstBus* p) { gst_object_ref(p); }
    static void unref(GstBus* p) { gst_object_unref(p); }
};
template <>
struct GstRefTraits<GstSample> {
    static void ref(GstSample* p) { gst_sample_ref(p); }
    static void unref(GstSample* p) { gst_sample_unref(p); }
};
template <>
struct GstRefTraits<GstCaps> {
    static void ref(GstCaps* p) { gst_caps_ref(p); }
    static void unref(GstCaps* p) { gst_caps_unref(p); }
};
template <>
struct GstRefTraits<GstPad> {
    static void ref(GstPad* p) { gst_object_ref(p); }
    static void unref(GstPad* p) { gst_object_unref(p); }
};
template <>
struct GstRefTraits<GstMessage> {
    static void ref(GstMessage* p) { gst_message_ref(p); }
    static void unref(GstMessage* p) { gst_message_unref(p); }
};
template <>
struct GstRefTraits<GstBuffer> {
    static void ref(GstBuffer* p) { gst_buffer_ref(p); }
    static void unref(GstBuffer* p) { gst_buffer_unref(p); }
};

template <typename T>
class GstHandle {
  public:
    GstHandle() = default;
    // Takes over a reference that the caller owns, e.g. the result of a "transfer full" call.
    static GstHandle adopt(T* p) { return GstHandle(p); }
    // Adds a reference of its own, e.g. to a "transfer none" result that the caller must keep.
    static GstHandle share(T* p) {
        if (p) GstRefTraits<T>::ref(p);
        return GstHandle(p);
    }

    GstHandle(const GstHandle& other) : p_(other.p_) {
        if (p_) GstRefTraits<T>::ref(p_);
    }
    GstHandle(GstHandle&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    GstHandle& operator=(GstHandle other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~GstHandle() { reset(); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) GstRefTraits<T>::unref(p);
    }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    explicit GstHandle(T* p) : p_(p) {}
    T* p_ = nullptr;
};

using ElementHandle = GstHandle<GstElement>;
using BusHandle = GstHandle<GstBus>;
using SampleHandle = GstHandle<GstSample>;
using CapsHandle = GstHandle<GstCaps>;
using BufferHandle = GstHandle<GstBuffer>;
using PadHandle = GstHandle<GstPad>;
using MessageHandle = GstHandle<GstMessage>;

// gst_parse_launch and gst_element_factory_make hand out a floating reference; sinking it makes it
// the handle's own reference without adding one. A reference that is not floating is already ours.
inline ElementHandle AdoptFloating(GstElement* p) {
    if (p && g_object_is_floating(p)) gst_object_ref_sink(p);
    return ElementHandle::adopt(p);
}

}  // namespace plate::video
