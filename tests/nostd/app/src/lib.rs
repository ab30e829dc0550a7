//! A `std` crate whose errors wrap those of the `no_std` libraries. Built together with them,
//! faultmark's `std` feature is on for all three: the libraries keep building, their errors are
//! this crate's sources, and what needs std (a path's display, a captured backtrace) works here.

#![deny(warnings)]

use std::backtrace::Backtrace;
use std::path::PathBuf;

use faultmark::Error;
use faultmark_nostd_alloc::PluginError;
use faultmark_nostd_bare::{BusError, DeviceError, SensorError};

#[derive(Error, Debug)]
pub enum AppError {
    #[error("cannot calibrate {path}")]
    Calibrate {
        path: PathBuf,
        #[source]
        cause: SensorError,
    },
    #[error(transparent)]
    Device(#[from] DeviceError),
    #[error("plugins failed")]
    Plugin(#[from] PluginError),
}

/// A backtrace captured by the `From` impl.
#[derive(Error, Debug)]
#[error("bus fault")]
pub struct Traced {
    #[from]
    pub source: BusError,
    pub backtrace: Backtrace,
}

#[cfg(test)]
mod tests {
    use std::error::Error as _;

    use faultmark_nostd_alloc::BoxError;
    use faultmark_nostd_bare::{chain_len, Line};

    use super::*;

    #[test]
    fn no_std_errors_are_sources_here() {
        let calibrate = AppError::Calibrate {
            path: "/etc/sensor.cal".into(),
            cause: SensorError {
                id: 2,
                cause: BusError::Nack { address: 0x40 },
            },
        };
        assert_eq!(calibrate.to_string(), "cannot calibrate /etc/sensor.cal");
        assert_eq!(chain_len(&calibrate), 3);
        let source = calibrate.source().unwrap();
        assert!(source.is::<SensorError>());
        assert_eq!(
            source.source().unwrap().to_string(),
            "no acknowledge from address 0x40"
        );

        let device = AppError::from(DeviceError::from(BusError::Timeout(12)));
        assert_eq!(device.to_string(), "bus timed out after 12 ms");
        assert_eq!(
            Line::<64>::of(&device).as_str(),
            "bus timed out after 12 ms"
        );

        let plugin = AppError::from(PluginError::from(BoxError::from("no such plugin")));
        assert_eq!(chain_len(&plugin), 3);
    }

    #[test]
    fn from_captures_a_backtrace() {
        let traced = Traced::from(BusError::Timeout(1));
        assert_eq!(traced.to_string(), "bus fault");
        let _ = traced.backtrace.status();
        assert!(traced.source().unwrap().is::<BusError>());
    }
}
