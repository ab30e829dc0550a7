//! Error types of a `#![no_std]` library without alloc: a driver's errors, every field a plain
//! value. faultmark's `std` feature is off for this crate's own dependency, so the derives
//! implement `core::error::Error`; with it on in the same graph (as app turns it on) they
//! implement the same trait.

#![no_std]
#![deny(warnings)]

use core::error::Error as CoreError;
use core::fmt;

use faultmark::Error;

/// The innermost error: messages with format specs and a named field.
#[derive(Error, Debug, Clone, Copy, PartialEq, Eq)]
pub enum BusError {
    #[error("bus timed out after {0} ms")]
    Timeout(u32),
    #[error("no acknowledge from address {address:#04x}")]
    Nack { address: u8 },
}

/// A source marked `#[source]`.
#[derive(Error, Debug)]
#[error("sensor {id} unreadable")]
pub struct SensorError {
    pub id: u8,
    #[source]
    pub cause: BusError,
}

/// An enum-level message, a transparent variant and `From` impls.
#[derive(Error, Debug)]
#[error("device fault")]
pub enum DeviceError {
    Overheated,
    #[error(transparent)]
    Bus(#[from] BusError),
    #[error("sensor failed")]
    Sensor(#[from] SensorError),
}

/// A transparent struct, built with `From`.
#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque(#[from] DeviceError);

/// An optional source, the source by its name.
#[derive(Error, Debug)]
#[error("reset {count} times")]
pub struct Reset {
    pub count: u16,
    pub source: Option<BusError>,
}

/// Generic: `T: Display` inferred for the message.
#[derive(Error, Debug)]
#[error("value {0} out of range")]
pub struct OutOfRange<T>(pub T);

/// Generic: `E: Error + 'static` inferred for the source.
#[derive(Error, Debug)]
#[error("while {doing}")]
pub struct Context<E> {
    pub doing: &'static str,
    #[source]
    pub inner: E,
}

/// Generic and transparent: `E: Error` and `E: Display` inferred; `{1:?}` infers `T: Debug`.
#[derive(Error, Debug)]
pub enum Retry<E, T> {
    #[error(transparent)]
    Inner(E),
    #[error("gave up after {0} tries, last {1:?}")]
    GaveUp(u8, T),
}

/// Messages written by a function, where a format string cannot say it: the set bits of a
/// status register, for the enum's variants without a message of their own.
#[derive(Error, Debug)]
#[error(fmt = set_bits)]
pub enum StatusError {
    Fault(u8),
    Warning(u8),
    #[error("status unreadable")]
    Unreadable,
}

fn set_bits(bits: &u8, f: &mut fmt::Formatter) -> fmt::Result {
    f.write_str("status bits")?;
    for bit in (0..8).filter(|bit| bits & (1 << bit) != 0) {
        write!(f, " {bit}")?;
    }
    Ok(())
}

/// A fixed-capacity line of text: what a caller without alloc writes a message into. Text that
/// does not fit is cut at a character boundary and the write reports the overflow.
pub struct Line<const N: usize> {
    bytes: [u8; N],
    len: usize,
}

impl<const N: usize> Line<N> {
    /// The error's message.
    pub fn of(error: &dyn fmt::Display) -> Self {
        let mut line = Line {
            bytes: [0; N],
            len: 0,
        };
        let _ = fmt::write(&mut line, format_args!("{error}"));
        line
    }

    pub fn as_str(&self) -> &str {
        core::str::from_utf8(&self.bytes[..self.len]).unwrap_or("")
    }
}

impl<const N: usize> fmt::Write for Line<N> {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        let room = N - self.len;
        let mut take = text.len().min(room);
        while !text.is_char_boundary(take) {
            take -= 1;
        }
        self.bytes[self.len..self.len + take].copy_from_slice(&text.as_bytes()[..take]);
        self.len += take;
        if take == text.len() {
            Ok(())
        } else {
            Err(fmt::Error)
        }
    }
}

/// How many errors the chain holds, the error itself included, through `Error::source`.
pub fn chain_len(error: &(dyn CoreError + 'static)) -> usize {
    let mut len = 1;
    let mut next = error.source();
    while let Some(error) = next {
        len += 1;
        next = error.source();
    }
    len
}

#[cfg(test)]
mod tests {
    use super::*;

    fn message(error: &dyn fmt::Display) -> Line<80> {
        Line::of(error)
    }

    #[test]
    fn messages() {
        let cases: [(&dyn fmt::Display, &str); 9] = [
            (&BusError::Timeout(30), "bus timed out after 30 ms"),
            (
                &BusError::Nack { address: 0x1d },
                "no acknowledge from address 0x1d",
            ),
            (&DeviceError::Overheated, "device fault"),
            (&OutOfRange(300u16), "value 300 out of range"),
            (
                &Reset {
                    count: 2,
                    source: None,
                },
                "reset 2 times",
            ),
            (
                &Retry::<BusError, char>::GaveUp(3, 'x'),
                "gave up after 3 tries, last 'x'",
            ),
            (&StatusError::Fault(0b1001), "status bits 0 3"),
            (&StatusError::Warning(0), "status bits"),
            (&StatusError::Unreadable, "status unreadable"),
        ];
        for (error, expected) in cases {
            assert_eq!(message(error).as_str(), expected);
        }
    }

    #[test]
    fn sources_from_and_transparent() {
        let sensor = SensorError {
            id: 4,
            cause: BusError::Timeout(5),
        };
        assert_eq!(message(&sensor).as_str(), "sensor 4 unreadable");
        assert_eq!(chain_len(&sensor), 2);

        let device = DeviceError::from(sensor);
        assert_eq!(message(&device).as_str(), "sensor failed");
        assert_eq!(chain_len(&device), 3);

        // Transparent: the inner message, and the inner error's source as its own.
        let opaque = Opaque::from(DeviceError::from(BusError::Nack { address: 7 }));
        assert_eq!(
            message(&opaque).as_str(),
            "no acknowledge from address 0x07"
        );
        assert_eq!(chain_len(&opaque), 1);

        let reset = Reset {
            count: 1,
            source: Some(BusError::Timeout(1)),
        };
        let source = reset.source().unwrap().downcast_ref::<BusError>();
        assert_eq!(source, Some(&BusError::Timeout(1)));
    }

    #[test]
    fn generics() {
        let context = Context {
            doing: "sampling",
            inner: BusError::Timeout(9),
        };
        assert_eq!(message(&context).as_str(), "while sampling");
        assert_eq!(chain_len(&context), 2);

        let retry = Retry::<_, u8>::Inner(context);
        assert_eq!(message(&retry).as_str(), "while sampling");
        assert_eq!(chain_len(&retry), 2);
    }

    #[test]
    fn a_line_cuts_what_does_not_fit() {
        let line = Line::<8>::of(&BusError::Timeout(30));
        assert_eq!(line.as_str(), "bus time");
    }
}
