// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace torvane {

struct Sample {
    qint64 atMs; // wall clock, milliseconds since the epoch
    double value;
};

// The samples of one series, oldest first, in a ring of fixed capacity: once full, each new
// sample takes the place of the oldest. Storage grows with the samples held up to the capacity
// and never beyond, so a series costs at most capacity * sizeof(Sample) however long it runs.
class SampleRing {
public:
    explicit SampleRing(qsizetype capacity) : m_capacity(std::max<qsizetype>(1, capacity)) {}

    qsizetype capacity() const { return m_capacity; }
    qsizetype size() const { return m_size; }
    // Samples ever appended: the oldest held is the (appended() - size())-th.
    qint64 appended() const { return m_appended; }
    bool isEmpty() const { return m_size == 0; }
    // Bytes held, for the memory bound.
    qsizetype bytes() const { return qsizetype(m_data.capacity() * sizeof(Sample)); }

    // i-th oldest.
    const Sample& operator[](qsizetype i) const {
        return m_data[size_t((m_head + i) % qsizetype(m_data.size()))];
    }
    const Sample& back() const { return (*this)[m_size - 1]; }

    void append(Sample sample) {
        ++m_appended;
        if (qsizetype(m_data.size()) < m_capacity) {
            // Not yet wrapped, the held samples are the vector's tail. When a short span has
            // dropped more from its front than it holds, they move down, so storage follows
            // what the span holds rather than growing to the capacity.
            if (m_head > 0 && m_head >= m_size) {
                m_data.erase(m_data.begin(), m_data.begin() + m_head);
                m_head = 0;
            }
            // The vector grows with the samples, doubling as a vector does but never past the
            // capacity (a last doubling could take almost twice of it).
            if (m_data.size() == m_data.capacity()) {
                m_data.reserve(size_t(std::min<qsizetype>(
                    m_capacity, std::max<qsizetype>(16, 2 * qsizetype(m_data.size())))));
            }
            m_data.push_back(sample);
            ++m_size;
            return;
        }
        m_data[size_t((m_head + m_size) % m_capacity)] = sample;
        if (m_size < m_capacity) {
            ++m_size;
        } else {
            m_head = (m_head + 1) % m_capacity;
        }
    }
    // Forgets the samples older than `atMs`.
    void dropBefore(qint64 atMs) {
        const qsizetype keep = firstAtOrAfter(atMs);
        m_head = m_data.empty() ? 0 : (m_head + keep) % qsizetype(m_data.size());
        m_size -= keep;
    }
    void clear() {
        m_data.clear();
        m_data.shrink_to_fit();
        m_head = 0;
        m_size = 0;
        m_appended = 0;
    }
    // Index of the first sample at or after `atMs` (size() when none).
    qsizetype firstAtOrAfter(qint64 atMs) const {
        qsizetype low = 0;
        qsizetype high = m_size;
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if ((*this)[middle].atMs < atMs) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

private:
    qsizetype m_capacity;
    std::vector<Sample> m_data;
    qsizetype m_head = 0;
    qsizetype m_size = 0;
    qint64 m_appended = 0;
};

} // namespace torvane
