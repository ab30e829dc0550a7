//! A `#![no_std]` staticlib, as firmware links one into a C program: its own panic handler,
//! built with `panic = "abort"`, and derived errors from `bare` behind a C interface. Nothing of
//! std may be linked into it (app's `no_std` test reads its symbols).

#![no_std]
#![deny(warnings)]

use core::panic::PanicInfo;

use faultmark::Error;
use faultmark_nostd_bare::{chain_len, BusError, DeviceError, Line, SensorError};

#[panic_handler]
fn panic(_: &PanicInfo) -> ! {
    loop {}
}

/// An error of the firmware's own, around the library's.
#[derive(Error, Debug)]
pub enum FirmwareError {
    #[error("probe {0} failed")]
    Probe(u8, #[source] DeviceError),
    #[error(transparent)]
    Device(#[from] DeviceError),
}

fn error_for(code: u32) -> FirmwareError {
    let bus = BusError::Timeout(code);
    match code % 3 {
        0 => FirmwareError::from(DeviceError::from(bus)),
        1 => FirmwareError::Probe(2, DeviceError::from(SensorError { id: 1, cause: bus })),
        _ => FirmwareError::from(DeviceError::Overheated),
    }
}

/// The length of the message of the error that `code` stands for.
#[no_mangle]
pub extern "C" fn firmware_message_len(code: u32) -> usize {
    Line::<96>::of(&error_for(code)).as_str().len()
}

/// How many errors the chain of the error that `code` stands for holds.
#[no_mangle]
pub extern "C" fn firmware_chain_len(code: u32) -> usize {
    chain_len(&error_for(code))
}
